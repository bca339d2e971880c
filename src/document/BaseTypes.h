#pragma once
// The eighteen base types of the document model: their ids and names, the registry that maps a name
// to its id, and the value type that each one holds. Ids 16 to 127 are reserved for base types (52
// is not assigned); id 0 marks a compound class.

#include "document/TBasicPoint.h"
#include "document/TBasicRect.h"
#include "document/TClassId.h"
#include "document/TNameHashMap.h"
#include "shared/base/TArray.h"
#include "shared/base/TString.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace NBaseTypeId {
inline constexpr std::int32_t kCompound = 0;
inline constexpr std::int32_t kBool = 16;
inline constexpr std::int32_t kInt = 17;
inline constexpr std::int32_t kFloat = 18;
inline constexpr std::int32_t kChar = 19;
inline constexpr std::int32_t kString = 20;
inline constexpr std::int32_t kPoint = 21;
inline constexpr std::int32_t kRect = 22;
inline constexpr std::int32_t kDouble = 23;
inline constexpr std::int32_t kInt64 = 24;
inline constexpr std::int32_t kClassId = 32;
inline constexpr std::int32_t kArray8 = 48;
inline constexpr std::int32_t kArrayU8 = 49;
inline constexpr std::int32_t kArray16 = 50;
inline constexpr std::int32_t kArrayU16 = 51;
inline constexpr std::int32_t kArray32 = 53;
inline constexpr std::int32_t kArrayU32 = 54;
inline constexpr std::int32_t kArrayFloat = 64;
inline constexpr std::int32_t kArrayBool = 80;
inline constexpr std::int32_t kFirst = 16;
inline constexpr std::int32_t kLast = 127;
} // namespace NBaseTypeId

struct TBaseTypeRow {
    std::int32_t mId;
    const char *mName;
};

inline constexpr std::array<TBaseTypeRow, 18> kBaseTypeRows = {{
    {NBaseTypeId::kBool, "Bool"},
    {NBaseTypeId::kInt, "Int"},
    {NBaseTypeId::kFloat, "Float"},
    {NBaseTypeId::kChar, "Char"},
    {NBaseTypeId::kString, "String"},
    {NBaseTypeId::kPoint, "Point"},
    {NBaseTypeId::kRect, "Rect"},
    {NBaseTypeId::kDouble, "Double"},
    {NBaseTypeId::kInt64, "Int64"},
    {NBaseTypeId::kClassId, "ClassId"},
    {NBaseTypeId::kArray8, "Array8"},
    {NBaseTypeId::kArrayU8, "ArrayU8"},
    {NBaseTypeId::kArray16, "Array16"},
    {NBaseTypeId::kArrayU16, "ArrayU16"},
    {NBaseTypeId::kArray32, "Array32"},
    {NBaseTypeId::kArrayU32, "ArrayU32"},
    {NBaseTypeId::kArrayFloat, "ArrayFloat"},
    {NBaseTypeId::kArrayBool, "ArrayBool"},
}};

using TBaseTypeRegistry = TNameHashMap<std::int32_t>;

// Built on first use and read-only afterwards, so any thread may read it.
const TBaseTypeRegistry &SBaseTypes();
// 0 when the name is no base type; exact and case-sensitive.
std::int32_t SBaseTypeId(const TString &name);
// The empty string for an id without a row. The result is a string of its own, never one that shares
// the registry's buffers, whose counts are not made for several threads.
TString SBaseTypeName(std::int32_t id);
// Whether the id lies in the base-type range, assigned or not.
constexpr bool SIsBaseTypeId(std::int32_t id) { return id >= NBaseTypeId::kFirst && id <= NBaseTypeId::kLast; }
// Bool, Int, Float, Char, String, Double and Int64.
constexpr bool SIsSimpleBaseTypeId(std::int32_t id) {
    return (id >= NBaseTypeId::kBool && id <= NBaseTypeId::kString) || id == NBaseTypeId::kDouble ||
           id == NBaseTypeId::kInt64;
}

// The fewest bytes a stored value of the class takes in a binary document: its size for numbers,
// points and rectangles, the count for strings and arrays, one byte for a class id and for any class
// that is no base type (a compound without members takes none, but counts as one for the readers'
// checks of stored counts).
constexpr std::int32_t SMinStoredBytes(std::int32_t id) {
    switch (id) {
    case NBaseTypeId::kChar:
        return 2;
    case NBaseTypeId::kInt:
    case NBaseTypeId::kFloat:
    case NBaseTypeId::kString:
    case NBaseTypeId::kArray8:
    case NBaseTypeId::kArrayU8:
    case NBaseTypeId::kArray16:
    case NBaseTypeId::kArrayU16:
    case NBaseTypeId::kArray32:
    case NBaseTypeId::kArrayU32:
    case NBaseTypeId::kArrayFloat:
    case NBaseTypeId::kArrayBool:
        return 4;
    case NBaseTypeId::kPoint:
    case NBaseTypeId::kDouble:
    case NBaseTypeId::kInt64:
        return 8;
    case NBaseTypeId::kRect:
        return 16;
    default:
        return 1;
    }
}

// The value type that each base type holds. Only the eighteen types have a row, so asking for any
// other type (std::int64_t is long here, not the long long of Int64) fails to compile.
template <class T> struct TBaseTypeTraits;
template <std::int32_t Id> struct TBaseTypeOfId { static constexpr std::int32_t kId = Id; };
template <> struct TBaseTypeTraits<bool> : TBaseTypeOfId<NBaseTypeId::kBool> {};
template <> struct TBaseTypeTraits<int> : TBaseTypeOfId<NBaseTypeId::kInt> {};
template <> struct TBaseTypeTraits<float> : TBaseTypeOfId<NBaseTypeId::kFloat> {};
template <> struct TBaseTypeTraits<char16_t> : TBaseTypeOfId<NBaseTypeId::kChar> {};
template <> struct TBaseTypeTraits<TString> : TBaseTypeOfId<NBaseTypeId::kString> {};
template <> struct TBaseTypeTraits<TBasicPoint<int>> : TBaseTypeOfId<NBaseTypeId::kPoint> {};
template <> struct TBaseTypeTraits<TBasicRect<int>> : TBaseTypeOfId<NBaseTypeId::kRect> {};
template <> struct TBaseTypeTraits<double> : TBaseTypeOfId<NBaseTypeId::kDouble> {};
template <> struct TBaseTypeTraits<long long> : TBaseTypeOfId<NBaseTypeId::kInt64> {};
template <> struct TBaseTypeTraits<TClassId> : TBaseTypeOfId<NBaseTypeId::kClassId> {};
template <> struct TBaseTypeTraits<TArray<signed char>> : TBaseTypeOfId<NBaseTypeId::kArray8> {};
template <> struct TBaseTypeTraits<TArray<unsigned char>> : TBaseTypeOfId<NBaseTypeId::kArrayU8> {};
template <> struct TBaseTypeTraits<TArray<short>> : TBaseTypeOfId<NBaseTypeId::kArray16> {};
template <> struct TBaseTypeTraits<TArray<unsigned short>> : TBaseTypeOfId<NBaseTypeId::kArrayU16> {};
template <> struct TBaseTypeTraits<TArray<int>> : TBaseTypeOfId<NBaseTypeId::kArray32> {};
template <> struct TBaseTypeTraits<TArray<unsigned int>> : TBaseTypeOfId<NBaseTypeId::kArrayU32> {};
template <> struct TBaseTypeTraits<TArray<float>> : TBaseTypeOfId<NBaseTypeId::kArrayFloat> {};
template <> struct TBaseTypeTraits<TArray<bool>> : TBaseTypeOfId<NBaseTypeId::kArrayBool> {};

template <class T>
concept CBaseValueType = requires {
    TBaseTypeTraits<T>::kId;
};

template <class T> struct TIsBaseArray : std::false_type {};
template <class E> struct TIsBaseArray<TArray<E>> : std::true_type {};

// The name of a row, null for an id without one.
constexpr const char *SBaseTypeRowName(std::int32_t id) {
    for (const TBaseTypeRow &row : kBaseTypeRows)
        if (row.mId == id)
            return row.mName;
    return nullptr;
}

// The class id of the base type that holds T: 18 and "Float" for float.
template <CBaseValueType T> TClassId SBaseTypeClassId() {
    constexpr std::int32_t id = TBaseTypeTraits<T>::kId;
    return TClassId(id, TString(SBaseTypeRowName(id)));
}
