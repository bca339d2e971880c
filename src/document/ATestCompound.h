#pragma once
// ATestCompound: the framework's smallest concrete document class, one text member "Dir" written as
// an XML attribute; documents and tests use it where any compound will do.

#include "document/ACompound.h"
#include "shared/base/TString.h"

class ATestCompound : public ACompound {
public:
    ATestCompound();

    // A new object after its OnCreated; the registry factory and CreateInstance both use it.
    static TPtr<ATestCompound> Create();

    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override;
    std::int32_t ModelKind() const override { return 0; }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(ATestCompound); }

    TString mDir;
};
