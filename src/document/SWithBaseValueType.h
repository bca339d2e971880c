#pragma once
// Calls a generic function with the value type of a base-type id, for code that handles a member's
// value by its base type without a switch of its own: visit(std::type_identity<T>{}). Answers false,
// without calling, for an id that names none of the eighteen base types.

#include "document/BaseTypes.h"

#include <cstdint>
#include <type_traits>

template <class F> bool SWithBaseValueType(std::int32_t baseTypeId, F &&visit) {
    switch (baseTypeId) {
    case NBaseTypeId::kBool:
        visit(std::type_identity<bool>{});
        return true;
    case NBaseTypeId::kInt:
        visit(std::type_identity<int>{});
        return true;
    case NBaseTypeId::kFloat:
        visit(std::type_identity<float>{});
        return true;
    case NBaseTypeId::kChar:
        visit(std::type_identity<char16_t>{});
        return true;
    case NBaseTypeId::kString:
        visit(std::type_identity<TString>{});
        return true;
    case NBaseTypeId::kPoint:
        visit(std::type_identity<TBasicPoint<int>>{});
        return true;
    case NBaseTypeId::kRect:
        visit(std::type_identity<TBasicRect<int>>{});
        return true;
    case NBaseTypeId::kDouble:
        visit(std::type_identity<double>{});
        return true;
    case NBaseTypeId::kInt64:
        visit(std::type_identity<long long>{});
        return true;
    case NBaseTypeId::kClassId:
        visit(std::type_identity<TClassId>{});
        return true;
    case NBaseTypeId::kArray8:
        visit(std::type_identity<TArray<signed char>>{});
        return true;
    case NBaseTypeId::kArrayU8:
        visit(std::type_identity<TArray<unsigned char>>{});
        return true;
    case NBaseTypeId::kArray16:
        visit(std::type_identity<TArray<short>>{});
        return true;
    case NBaseTypeId::kArrayU16:
        visit(std::type_identity<TArray<unsigned short>>{});
        return true;
    case NBaseTypeId::kArray32:
        visit(std::type_identity<TArray<int>>{});
        return true;
    case NBaseTypeId::kArrayU32:
        visit(std::type_identity<TArray<unsigned int>>{});
        return true;
    case NBaseTypeId::kArrayFloat:
        visit(std::type_identity<TArray<float>>{});
        return true;
    case NBaseTypeId::kArrayBool:
        visit(std::type_identity<TArray<bool>>{});
        return true;
    default:
        return false;
    }
}
