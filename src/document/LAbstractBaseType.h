#pragma once
// LAbstractBaseType: a node of kind 0 that holds one value of a base type. The value type is fixed
// when the node is made, from the base-type id of its class id, and the typed accessors refuse any
// other type instead of converting: a converted class name changes nothing about the value.

#include "document/BaseTypes.h"
#include "document/LAbstractNode.h"
#include "document/TBaseTypeHolder.h"

#include <memory>
#include <type_traits>

class LAbstractBaseType final : public LAbstractNode {
public:
    // The holder by the class id's base-type id; an id without a base type fails with "Unknown base
    // type id 0x..".
    explicit LAbstractBaseType(TClassId classId);
    ~LAbstractBaseType() override;

    TPtr<LAbstractNode> Clone() const override;
    using LAbstractNode::Holder;
    TBaseTypeHolder &Holder() override { return *mHolder; }
    std::int32_t Kind() const override { return NNodeKind::kBaseType; }
    bool Equals(const LAbstractNode &other, TDifference *difference) const override;
    TPtr<LAbstractNode> Read(ABinStream &stream, const TDocumentSchema *schema) override;

    // Strings and arrays are taken by value and share their buffer with the caller's copy.
    template <CBaseValueType T>
    requires(!std::is_same_v<T, char16_t> && !std::is_same_v<T, TBasicPoint<int>> &&
             !std::is_same_v<T, TBasicRect<int>>) void SetValue(T value) {
        TypedHolder<T>(
            "Type mismatch: expected to set a value of type $1, but the document contained a value of type $2")
            .Value() = std::move(value);
    }

    template <CBaseValueType T> T GetValue() {
        return TypedHolder<T>(
                   "Type mismatch: expected to get a value of type $1, but the document contained a value of type $2")
            .Value();
    }

private:
    LAbstractBaseType(TClassId classId, std::unique_ptr<TBaseTypeHolder> holder) noexcept;

    template <CBaseValueType T> TConcreteBaseTypeHolder<T> &TypedHolder(const char *mismatch) {
        TBaseTypeHolder &holder = Holder();
        if (holder.TypeInfo() != typeid(T))
            ThrowTypeMismatch(mismatch, TBaseTypeTraits<T>::kId);
        return static_cast<TConcreteBaseTypeHolder<T> &>(holder);
    }
    [[noreturn]] void ThrowTypeMismatch(const char *format, std::int32_t expectedBaseTypeId) const;

    std::unique_ptr<TBaseTypeHolder> mHolder;
};

// A holder of the base type's value type: empty strings and arrays, zero points and rectangles, the
// empty class id; none for an id without a base type.
std::unique_ptr<TBaseTypeHolder> SMakeBaseTypeHolder(std::int32_t baseTypeId);
