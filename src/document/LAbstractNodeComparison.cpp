// The deep comparison of node trees, kind by kind. Messages put this node's side first ($1) and the
// other's second ($2); only the first difference is recorded.

#include "document/LAbstractBaseType.h"
#include "document/LAbstractByteBag.h"
#include "document/LAbstractCompactArray.h"
#include "document/LAbstractCompound.h"
#include "document/LAbstractListBase.h"
#include "shared/base/SFormat.h"

#include <algorithm>

namespace {

bool SDiffer(TDifference *difference, const TFormatter &formatter) {
    if (difference != nullptr)
        difference->Fail(SFormat(formatter));
    return false;
}

// A member without a node (the clone of a compact array gives none) matches only another without one;
// against a node it differs as a class would.
bool SEqualNodes(const LAbstractNode *left, const LAbstractNode *right, TDifference *difference) {
    if (left != nullptr && right != nullptr)
        return left->Equals(*right, difference);
    if (left == right)
        return true;
    const TString none;
    return SDiffer(difference, TFormatter("ClassId \"$1\" != \"$2\"")
                                   .Arg(left != nullptr ? left->ClassId().Name() : none)
                                   .Arg(right != nullptr ? right->ClassId().Name() : none));
}

// The name of the base type whose values the holder keeps.
TString SValueTypeName(const TBaseTypeHolder &holder) {
    for (const TBaseTypeRow &row : kBaseTypeRows)
        if (SMakeBaseTypeHolder(row.mId)->TypeInfo() == holder.TypeInfo())
            return TString(row.mName);
    return TString();
}

} // namespace

bool LAbstractNode::CompareClass(const LAbstractNode &other, TDifference *difference) const {
    if (ClassId() == other.ClassId())
        return true;
    return SDiffer(difference,
                   TFormatter("ClassId \"$1\" != \"$2\"").Arg(ClassId().Name()).Arg(other.ClassId().Name()));
}

bool LAbstractNode::TMember::Equals(const TMember &other, TDifference *difference) const {
    if (mId != other.mId)
        return SDiffer(difference, TFormatter("IntId $1 != $2").Arg(mId).Arg(other.mId));
    return SEqualNodes(Node(), other.Node(), difference);
}

bool LAbstractBaseType::Equals(const LAbstractNode &other, TDifference *difference) const {
    if (!CompareClass(other, difference))
        return false;
    const TBaseTypeHolder &right = other.Holder();
    // Two nodes converted to one class name may still hold values of different types; the holders
    // compare only values of one type.
    if (right.TypeInfo() != mHolder->TypeInfo())
        return SDiffer(difference,
                       TFormatter("value type $1 != $2").Arg(SValueTypeName(*mHolder)).Arg(SValueTypeName(right)));
    return mHolder->Equals(right, difference);
}

bool LAbstractByteBag::Equals(const LAbstractNode &other, TDifference *difference) const {
    if (!CompareClass(other, difference))
        return false;
    const auto *bag = dynamic_cast<const LAbstractByteBag *>(&other);
    if (bag == nullptr)
        ThrowWrongKind(other.ClassId(), "byte bag");
    if (mPosition == bag->mPosition)
        return true;
    return SDiffer(difference, TFormatter("file Position $1 != $2").Arg(mPosition).Arg(bag->mPosition));
}

bool LAbstractCompound::Equals(const LAbstractNode &other, TDifference *difference) const {
    return CompareClass(other, difference) && CompareMembers(other, difference);
}

bool LAbstractCompound::CompareMembers(const LAbstractNode &other, TDifference *difference) const {
    for (const TMember *member : mMembers) {
        if (!other.HasMember(member->Name()))
            return SDiffer(difference, TFormatter("member \"$1\" does not exist in right node").Arg(member->Name()));
        const TDifferencePathScope scope(difference, member->Name());
        if (!SEqualNodes(member->Node(), other.Member(member->Name()), difference))
            return false;
    }
    for (const TMember *member : other.Members())
        if (!HasMember(member->Name()))
            return SDiffer(difference, TFormatter("member \"$1\" does not exist in left node").Arg(member->Name()));
    return true;
}

bool LAbstractListBase::Equals(const LAbstractNode &other, TDifference *difference) const {
    return CompareClass(other, difference) && CompareElements(other, difference);
}

bool LAbstractListBase::CompareElements(const LAbstractNode &other, TDifference *difference) const {
    const std::int32_t count = Count();
    const std::int32_t otherCount = other.Count();
    if (count != otherCount)
        return SDiffer(difference, TFormatter("number of members $1 != $2").Arg(count).Arg(otherCount));
    const TMemberRange right = other.Members();
    auto entry = right.begin();
    std::int32_t position = 0;
    for (const TMember *member : mMembers) {
        // A packed array counts its elements but has no entries to pair with.
        if (entry == right.end())
            return SDiffer(difference, TFormatter("number of members $1 != $2").Arg(count).Arg(position));
        const TDifferencePathScope scope(difference, position);
        if (!member->Equals(**entry, difference))
            return false;
        ++entry;
        ++position;
    }
    return true;
}

bool LAbstractCompactArray::Equals(const LAbstractNode &other, TDifference *difference) const {
    if (!CompareClass(other, difference))
        return false;
    const std::int32_t otherCount = other.Count();
    if (mCount != otherCount)
        return SDiffer(difference, TFormatter("number of members $1 != $2").Arg(mCount).Arg(otherCount));
    // An array of element nodes with the same count has no packed bytes.
    static const std::vector<std::byte> kNoBytes;
    const auto *packed = dynamic_cast<const LAbstractCompactArray *>(&other);
    const std::vector<std::byte> &right = packed != nullptr ? packed->mBytes : kNoBytes;
    if (mBytes.size() != right.size())
        return SDiffer(difference, TFormatter("data size $1 !=$2")
                                       .Arg(static_cast<std::int32_t>(mBytes.size()))
                                       .Arg(static_cast<std::int32_t>(right.size())));
    const auto differs = std::mismatch(mBytes.begin(), mBytes.end(), right.begin());
    if (differs.first == mBytes.end())
        return true;
    return SDiffer(
        difference,
        TFormatter("data differs at position $1").Arg(static_cast<std::int32_t>(differs.first - mBytes.begin())));
}
