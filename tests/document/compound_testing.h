#pragma once
// Compound classes of the compound tests, registered with the test program's class registry (not
// marked used, so the current schema does not change): a holder with base members of every flag, a
// member compound and a transient member compound, and the class it holds. Their hooks append to one
// event log.

#include "LinkedRegistry.h"
#include "document/ACompound.h"
#include "document/AMemberBase.h"
#include "document/TClassDescription.h"
#include "document_stream_device.h"
#include "shared/base/TString.h"

#include <string>
#include <vector>

namespace compound_testing {

// What the hooks were called for, in order: "<class>.<hook>".
std::vector<std::string> &Events();

class ACmpHeld : public ACompound {
public:
    ACmpHeld() { LinkMemberGlues(); }
    static TPtr<ACmpHeld> Create();

    void OnPrepareForSave(AStreamDevice *) override { Events().push_back("Held.Prepare"); }
    void OnEndLoadDevice(AStreamDevice *) override { Events().push_back("Held.EndLoadDevice"); }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(ACmpHeld); }

    int mValue = 0;
    TString mLabel;
};

class ACmpHolder : public ACompound {
public:
    ACmpHolder() { LinkMemberGlues(); }
    static TPtr<ACmpHolder> Create();

    ACmpHeld &Held() const { return static_cast<ACmpHeld &>(*mpHeld.Child()); }
    ACmpHeld &Cache() const { return static_cast<ACmpHeld &>(*mpCache.Child()); }

    void BeginLoad(AStream &, const TDocumentSchema *) override { Events().push_back("Holder.BeginLoad"); }
    void BeginLoad(const LAbstractNode &, AStream &) override { Events().push_back("Holder.BeginLoadNode"); }
    void OnEndLoadDevice(AStreamDevice *) override { Events().push_back("Holder.EndLoadDevice"); }
    void OnEndLoadDone() override { Events().push_back("Holder.EndLoadDone"); }
    void BeginSave() override { Events().push_back("Holder.BeginSave"); }
    void EndSave() override { Events().push_back("Holder.EndSave"); }
    void OnPrepareForSave(AStreamDevice *) override { Events().push_back("Holder.Prepare"); }
    void OnBeforeAssign(const ACompound &, bool) override { Events().push_back("Holder.BeforeAssign"); }
    void OnAfterAssign(const ACompound &, bool) override { Events().push_back("Holder.AfterAssign"); }
    // A ratio of 0 is left out of XML.
    bool IsDefaultValue(const void *value) const override { return value == &mRatio && mRatio == 0.0; }
    TClassDescription *ClassDescription() const override;
    TClassDescription *MemberDescription() const override { return ClassDescription(); }
    TPtr<ACompound> CreateInstance() const override { return Create(); }
    std::uint32_t ObjectSize() const override { return sizeof(ACmpHolder); }

    // Members in registration order: Count, Name (an XML attribute), Ratio (XML name "RatioXml"),
    // Skipped (not read), Scratch (transient), Held, Cache (transient).
    int mCount = 0;
    TString mName;
    double mRatio = 0.0;
    int mSkipped = 0;
    int mScratch = 0;
    AMemberBase mpHeld{ACmpHeld::Create()};
    AMemberBase mpCache{ACmpHeld::Create()};
};

TClassDescription &HeldDescription();
TClassDescription &HolderDescription();

// A holder with every member set to a value of its own.
TPtr<ACmpHolder> FilledHolder();

// The output of a text, XML or binary write into a byte device.
std::string TextOf(ACompound &compound);
std::string XmlOf(ACompound &compound);
std::vector<std::uint8_t> BinaryOf(ACompound &compound);

} // namespace compound_testing
