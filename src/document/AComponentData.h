#pragma once
// AComponentData: one member definition of a registered document class. Together the definitions of a
// class say where each member's value lives in an object, what class it holds and how it is written.
//
// Kinds: one numbering serves the class kind of a description and the member type mType.

#include "document/TClassId.h"
#include "shared/base/TList.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace NClassKind {
inline constexpr std::int32_t kCompound = 0;
inline constexpr std::int32_t kList = -1;
inline constexpr std::int32_t kByteBag = -2;
// A member that names an array-translator class.
inline constexpr std::int32_t kArray = -3;
// A member whose class is a base type.
inline constexpr std::int32_t kBaseValue = -4;
} // namespace NClassKind

namespace NMemberFlag {
// Passed over when a compound is read.
inline constexpr std::int32_t kNotRead = 1;
// Left out of models, schema, marking and output.
inline constexpr std::int32_t kTransient = 2;
// Written as an XML attribute instead of a child element.
inline constexpr std::int32_t kXmlAttribute = 4;
} // namespace NMemberFlag

class AComponentData : public TListable {
public:
    static constexpr std::int32_t kNoIndex = std::numeric_limits<std::int32_t>::min();

    AComponentData() = default;
    // A copy carries every field and sits in no list.
    AComponentData(const AComponentData &) = default;
    AComponentData &operator=(const AComponentData &) = default;

    bool IsTransient() const noexcept { return (mFlags & NMemberFlag::kTransient) != 0; }

    // Where the member's value lies in the object: through the pointer to the sub-object when the
    // member is held there.
    void *Address(void *object) const noexcept {
        auto *holder = static_cast<unsigned char *>(object);
        if (mOwnerOffset >= 0)
            holder = PointerAt(holder + mOwnerOffset);
        return holder + mOffset;
    }
    const void *Address(const void *object) const noexcept { return Address(const_cast<void *>(object)); }
    // The inverse of Address: the object that holds the value at the address.
    void *OwnerOf(void *memberAddress) const noexcept {
        auto *holder = static_cast<unsigned char *>(memberAddress) - mOffset;
        return mOwnerOffset >= 0 ? PointerAt(holder + mBackOffset) : holder;
    }

    // -1: stored in the compound itself; else the offset of the pointer to the sub-object holding it.
    std::int32_t mOwnerOffset = -1;
    // With mOwnerOffset >= 0, the offset in the sub-object of its pointer back to the compound.
    std::int32_t mBackOffset = -1;
    // The offset of the value in the object that holds it.
    std::int32_t mOffset = 0;
    std::int32_t mIndex = kNoIndex;
    TString mName;
    // The name in XML documents and schema files; empty when it is mName.
    TString mExternalName;
    TClassId mClassId;
    TClassId mTranslatorClassId;
    std::int32_t mType = NClassKind::kBaseValue;
    std::int32_t mFlags = 0;

private:
    // The byte place of a stored pointer is not typed as one, hence the copy.
    static unsigned char *PointerAt(const unsigned char *place) noexcept {
        unsigned char *pointer;
        std::memcpy(&pointer, place, sizeof pointer);
        return pointer;
    }
};
