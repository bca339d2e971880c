/*
 * Builds the compound in two steps: the constructor links the member glues, and Create then calls
 * OnCreated, which plain construction leaves out.
 */
#include "document/ATestCompound.h"

#include "document/TClassDescription.h"

ATestCompound::ATestCompound() { LinkMemberGlues(); }

TPtr<ATestCompound> ATestCompound::Create() {
    TPtr<ATestCompound> compound(new ATestCompound);
    compound->OnCreated();
    return compound;
}

TClassDescription *ATestCompound::ClassDescription() const { return &STestCompoundDescription(); }

TClassDescription *ATestCompound::MemberDescription() const { return &STestCompoundDescription(); }
