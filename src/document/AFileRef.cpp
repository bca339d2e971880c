#include "document/AFileRef.h"

#include "document/TClassDescription.h"

AFileRef::AFileRef() { LinkMemberGlues(); }

TPtr<AFileRef> AFileRef::Create() {
    TPtr<AFileRef> fileRef(new AFileRef);
    fileRef->OnCreated();
    return fileRef;
}

TClassDescription *AFileRef::ClassDescription() const { return &SFileRefDescription(); }

TClassDescription *AFileRef::MemberDescription() const { return &SFileRefDescription(); }
