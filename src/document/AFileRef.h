#pragma once
// AFileRef: a document's reference to a file: where it lies (a path, and a path relative to a base of
// a given kind), what kind of file it is, the content pack it comes from, and the size and CRC
// recorded with the reference. All its members are base values, saved and loaded by the generic
// compound code; documents store them in registration order, not in field order.

#include "document/ACompound.h"
#include "shared/base/TString.h"

class AFileRef : public ACompound {
public:
    AFileRef();

    // A new object after its OnCreated; the registry factory and CreateInstance both use it.
    static TPtr<AFileRef> Create();

    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override;
    std::int32_t ModelKind() const override { return 0; }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(AFileRef); }

    int mType = 0;
    int mRelativePathType = 0;
    TString mRelativePath;
    TString mPath;
    TString mOxilPackName;
    TString mOxilPackId;
    long long mOriginalFileSize = 0;
    int mOriginalCrc = 0;
};
