/*
 * Turns a live object into a tree of LAbstractNode by following its class description. SNodeTreeOf
 * chooses by model kind: lists and byte bags have their own builders, and any other compound is
 * read member by member. List elements and child compounds come back through SNodeTreeOf, so the
 * recursion follows the object's nesting. Base values end it as leaf nodes, with floating-point
 * values replaced by their bits on the way.
 */
#include "FuzzNodeTrees.h"

#include "document/AByteBag.h"
#include "document/AComponentData.h"
#include "document/AListBase.h"
#include "document/BaseTypes.h"
#include "document/LAbstractBaseType.h"
#include "document/SWithBaseValueType.h"
#include "document/TClassDescription.h"
#include "shared/base/TArray.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace fuzzing {

namespace {

// The holder is made for T's class id, and that is what makes the static_cast to T's holder valid;
// id and cast must use the same T.
template <class T> TPtr<LAbstractNode> SValueNode(const T &value) {
    const TPtr<LAbstractNode> node(new LAbstractBaseType(SBaseTypeClassId<T>()));
    static_cast<TConcreteBaseTypeHolder<T> &>(node->Holder()).Value() = value;
    return node;
}

// Bits also separate values that == calls equal: 0.0f gives 0 and -0.0f gives -2147483648. For
// ordinary values, 1.0f becomes 1065353216.
std::int32_t SBitsOf(float value) {
    return std::bit_cast<std::int32_t>(std::isnan(value) ? std::numeric_limits<float>::quiet_NaN() : value);
}

long long SBitsOf(double value) {
    return std::bit_cast<long long>(std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value);
}

// Goes from a run-time type id to a compile-time T. The place must really hold an object of that
// type, since it is read through a plain cast. The result stays null unless the lambda runs.
TPtr<LAbstractNode> SBaseValueNode(const void *place, const TClassId &type) {
    TPtr<LAbstractNode> node;
    SWithBaseValueType(type.Id(), [&]<class T>(std::type_identity<T>) {
        const T &value = *static_cast<const T *>(place);
        // A float or double leaf thus carries an integer class id, not its own.
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            node = SValueNode(SBitsOf(value));
        } else if constexpr (std::is_same_v<T, TArray<float>>) {
            TArray<int> bits;
            bits.Resize(value.Size());
            for (std::int32_t i = 0; i < value.Size(); ++i)
                bits.WritableData()[i] = SBitsOf(value.Data()[i]);
            node = SValueNode(bits);
        } else {
            node = SValueNode(value);
        }
    });
    return node;
}

// Elements are appended in list order. Ids 7 and 3 stay as they are, or become 0 and 1 with
// numberedIds.
TPtr<LAbstractNode> SListTree(const AListBase &list, bool numberedIds) {
    const TPtr<LAbstractNode> node = LAbstractNode::Create(list.ClassDescription()->ClassId(), NNodeKind::kList);
    std::int32_t position = 0;
    for (const AListMember *member : list.Elements()) {
        const TPtr<LAbstractNode> element = SNodeTreeOf(member->RequiredChild(), numberedIds);
        node->InsertElement(element.Get(), node->Count(), numberedIds ? position : member->Id());
        ++position;
    }
    return node;
}

// Asks for chunks until one has no length, so the loop relies on the bag reporting its end that
// way. GetChunk is not const, hence the cast.
TPtr<LAbstractNode> SByteBagTree(const AByteBag &bag) {
    const TPtr<LAbstractNode> node = LAbstractNode::Create(bag.ClassDescription()->ClassId(), NNodeKind::kCompound);
    TArray<unsigned char> scratch;
    for (std::int32_t index = 0;; ++index) {
        std::int32_t length = 0;
        const unsigned char *bytes = const_cast<AByteBag &>(bag).GetChunk(length, scratch, index, 0);
        if (length <= 0)
            return node;
        const TPtr<LAbstractNode> chunk = SValueNode(TArray<unsigned char>(bytes, length));
        node->AddMember(chunk.Get(), TString::FromInt(index));
    }
}

} // namespace

TPtr<LAbstractNode> SNodeTreeOf(const ACompound &compound, bool numberedIds) {
    // The kind is tested before the casts because they are unchecked.
    if (compound.ModelKind() == NClassKind::kList)
        return SListTree(static_cast<const AListBase &>(compound), numberedIds);
    if (compound.ModelKind() == NClassKind::kByteBag)
        return SByteBagTree(static_cast<const AByteBag &>(compound));
    const TPtr<LAbstractNode> node =
        LAbstractNode::Create(compound.ClassDescription()->ClassId(), NNodeKind::kCompound);
    for (const AComponentData *member : compound.MemberDescription()->Members()) {
        if (member->IsTransient())
            continue;
        TPtr<LAbstractNode> value;
        // Base values are read straight from the object's memory at the described address, while
        // children are looked up by name.
        if (SIsBaseTypeId(member->mClassId.Id()))
            value = SBaseValueNode(member->Address(static_cast<const void *>(&compound)), member->mClassId);
        else if (const ACompound *child = const_cast<ACompound &>(compound).CompoundMember(member->mName))
            value = SNodeTreeOf(*child, numberedIds);
        // A member without a value, such as an absent child, is omitted and not added as an empty
        // node.
        if (value)
            node->AddMember(value.Get(), member->mName);
    }
    return node;
}

} // namespace fuzzing
