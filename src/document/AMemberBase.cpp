#include "document/AMemberBase.h"

#include "document/AComponentData.h"

AMemberBase::~AMemberBase() {
    // A compound sits in no list, so this does nothing for one; a child that is listed leaves its list
    // before its glue lets go of it.
    if (ACompound *child = Child())
        child->Unlink();
}

std::int32_t AMemberBase::Index() const { return mDescriptor ? mDescriptor->mIndex : AComponentData::kNoIndex; }

TString AMemberBase::Name() const { return mDescriptor ? mDescriptor->mName : TString(); }

TString AMemberBase::SourceName() const {
    if (!mDescriptor)
        return TString("Unregistered");
    TString name("mp");
    name += mDescriptor->mName;
    return name;
}

ACompound *AMemberBase::Owner() const {
    if (!mDescriptor)
        return nullptr;
    // The glue sits at the member's place; the definition leads from there back to the compound.
    void *place = const_cast<AMemberBase *>(this);
    return static_cast<ACompound *>(mDescriptor->OwnerOf(place));
}
