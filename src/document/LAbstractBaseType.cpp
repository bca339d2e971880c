/*
 * Keeps a value of one base type in a node, with the value itself inside a typed holder that the
 * node owns. The one-argument constructor picks the holder by the class id and throws when there
 * is none. Clone picks it by the value type instead and passes a filled copy to the second
 * constructor.
 */
#include "document/LAbstractBaseType.h"

#include "document/SThrowDocumentError.h"
#include "shared/base/SFormat.h"

namespace {

template <class T> std::unique_ptr<TBaseTypeHolder> SHolderOf() {
    return std::make_unique<TConcreteBaseTypeHolder<T>>();
}

} // namespace

// The cases must cover every row of kBaseTypeRows, because Clone uses the holder made for each row
// without a null check.
std::unique_ptr<TBaseTypeHolder> SMakeBaseTypeHolder(std::int32_t baseTypeId) {
    switch (baseTypeId) {
    case NBaseTypeId::kBool:
        return SHolderOf<bool>();
    case NBaseTypeId::kInt:
        return SHolderOf<int>();
    case NBaseTypeId::kFloat:
        return SHolderOf<float>();
    case NBaseTypeId::kChar:
        return SHolderOf<char16_t>();
    case NBaseTypeId::kString:
        return SHolderOf<TString>();
    case NBaseTypeId::kPoint:
        return SHolderOf<TBasicPoint<int>>();
    case NBaseTypeId::kRect:
        return SHolderOf<TBasicRect<int>>();
    case NBaseTypeId::kDouble:
        return SHolderOf<double>();
    case NBaseTypeId::kInt64:
        return SHolderOf<long long>();
    case NBaseTypeId::kClassId:
        return SHolderOf<TClassId>();
    case NBaseTypeId::kArray8:
        return SHolderOf<TArray<signed char>>();
    case NBaseTypeId::kArrayU8:
        return SHolderOf<TArray<unsigned char>>();
    case NBaseTypeId::kArray16:
        return SHolderOf<TArray<short>>();
    case NBaseTypeId::kArrayU16:
        return SHolderOf<TArray<unsigned short>>();
    case NBaseTypeId::kArray32:
        return SHolderOf<TArray<int>>();
    case NBaseTypeId::kArrayU32:
        return SHolderOf<TArray<unsigned int>>();
    case NBaseTypeId::kArrayFloat:
        return SHolderOf<TArray<float>>();
    case NBaseTypeId::kArrayBool:
        return SHolderOf<TArray<bool>>();
    default:
        return nullptr;
    }
}

// The id is read back through ClassId() because the parameter has already been moved into the base
// class.
LAbstractBaseType::LAbstractBaseType(TClassId classId)
    : LAbstractNode(std::move(classId)), mHolder(SMakeBaseTypeHolder(ClassId().Id())) {
    // Id 52 has no case and 0 means a compound, so either one ends here with an exception.
    if (mHolder == nullptr) {
        TString message("Unknown base type id ");
        message += TString::FromHex(static_cast<std::uint32_t>(ClassId().Id()));
        SThrowDocumentError(message);
    }
}

LAbstractBaseType::~LAbstractBaseType() = default;

// Takes the holder as it is, without comparing it with the class id, so the two may differ; the
// caller must pass one that is not null.
LAbstractBaseType::LAbstractBaseType(TClassId classId, std::unique_ptr<TBaseTypeHolder> holder) noexcept
    : LAbstractNode(std::move(classId)), mHolder(std::move(holder)) {}

TPtr<LAbstractNode> LAbstractBaseType::Clone() const {
    // The holder by the value type, not by the class id, which a class conversion may have renamed.
    std::unique_ptr<TBaseTypeHolder> holder;
    // Tries a fresh holder per row until the types agree: for a string, the Bool, Int, Float and
    // Char holders are made and dropped before the fifth matches.
    for (const TBaseTypeRow &row : kBaseTypeRows) {
        holder = SMakeBaseTypeHolder(row.mId);
        if (holder->TypeInfo() == mHolder->TypeInfo())
            break;
    }
    // The new holder has the same value type as the source at this point, which the assignment
    // relies on.
    holder->Assign(*mHolder);
    return TPtr<LAbstractNode>(new LAbstractBaseType(ClassId(), std::move(holder)));
}

// The format takes the expected type's name first and this node's class name second. The expected
// id needs a row, as the name is null otherwise.
void LAbstractBaseType::ThrowTypeMismatch(const char *format, std::int32_t expectedBaseTypeId) const {
    SThrowDocumentError(
        SFormat(TFormatter(format).Arg(TString(SBaseTypeRowName(expectedBaseTypeId))).Arg(ClassId().Name())));
}
