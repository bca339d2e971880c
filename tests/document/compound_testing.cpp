/*
 * Supplies the compound tests with two described classes, a filled sample and writers that return
 * their output. Each description carries a factory and a define function that adds the members by
 * their offset in the object; the objects hand out these same descriptions. The output helpers run
 * one write against a fresh byte device and return what landed there. The descriptions and the
 * event log are shared by all tests of the program.
 */
#include "compound_testing.h"

#include "document/ABinStream.h"
#include "document/ATextStream.h"
#include "document/AXmlStream.h"
#include "document/BaseTypes.h"
#include "document/SMemberOffset.h"

namespace compound_testing {

namespace {

// Declared ahead because the descriptions take these functions by pointer, while the functions
// themselves add members to the descriptions.
void DefineHeld();
void DefineHolder();

TClassDescription gHeld{"ACmpHeld", [] { return TPtr<ACompound>(ACmpHeld::Create()); }, DefineHeld,
                        NClassKind::kCompound};
TClassDescription gHolder{"ACmpHolder", [] { return TPtr<ACompound>(ACmpHolder::Create()); }, DefineHolder,
                          NClassKind::kCompound};

void DefineHeld() {
    // A temporary object gives SMemberOffset an instance to measure in; only the offsets are
    // passed on.
    const ACmpHeld sample;
    TClassDescription::AddMember(gHeld, -1, -1, SMemberOffset(sample, &ACmpHeld::mValue), "mValue", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, 0);
    TClassDescription::AddMember(gHeld, -1, -1, SMemberOffset(sample, &ACmpHeld::mLabel), "mLabel", nullptr,
                                 SBaseTypeClassId<TString>(), NClassKind::kBaseValue, NMemberFlag::kXmlAttribute);
}

void DefineHolder() {
    // Constructing the sample also creates two ACmpHeld objects, through the initialisers of
    // mpHeld and mpCache.
    const ACmpHolder sample;
    // The id is spelled without the leading A of the name given to gHeld, so renaming the class
    // means changing both.
    const TClassId held(TString("CmpHeld"));
    // The order of these calls is the registration order that the header lists, so a new member
    // has to take the same place in both.
    TClassDescription::AddMember(gHolder, -1, -1, SMemberOffset(sample, &ACmpHolder::mCount), "mCount", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, 0);
    TClassDescription::AddMember(gHolder, -1, -1, SMemberOffset(sample, &ACmpHolder::mName), "mName", nullptr,
                                 SBaseTypeClassId<TString>(), NClassKind::kBaseValue, NMemberFlag::kXmlAttribute);
    TClassDescription::AddMember(gHolder, -1, -1, SMemberOffset(sample, &ACmpHolder::mRatio), "mRatio", "RatioXml",
                                 SBaseTypeClassId<double>(), NClassKind::kBaseValue, 0);
    TClassDescription::AddMember(gHolder, -1, -1, SMemberOffset(sample, &ACmpHolder::mSkipped), "mSkipped", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, NMemberFlag::kNotRead);
    TClassDescription::AddMember(gHolder, -1, -1, SMemberOffset(sample, &ACmpHolder::mScratch), "mScratch", nullptr,
                                 SBaseTypeClassId<int>(), NClassKind::kBaseValue, NMemberFlag::kTransient);
    TClassDescription::AddMember(gHolder, -1, -1, SMemberOffset(sample, &ACmpHolder::mpHeld), "mpHeld", nullptr, held,
                                 NClassKind::kCompound, 0);
    TClassDescription::AddMember(gHolder, -1, -1, SMemberOffset(sample, &ACmpHolder::mpCache), "mpCache", nullptr, held,
                                 NClassKind::kCompound, NMemberFlag::kTransient);
}

} // namespace

std::vector<std::string> &Events() {
    // Built on first use, so a hook may log at any point of program start. Nothing here empties
    // it: events of earlier tests stay until a test clears them.
    static std::vector<std::string> events;
    return events;
}

TPtr<ACmpHeld> ACmpHeld::Create() {
    TPtr<ACmpHeld> held(new ACmpHeld);
    // Called after the constructor has finished, so virtual calls reach the complete class, and
    // with the object already held by a TPtr.
    held->OnCreated();
    return held;
}

TClassDescription *ACmpHeld::ClassDescription() const { return &gHeld; }

TPtr<ACmpHolder> ACmpHolder::Create() {
    TPtr<ACmpHolder> holder(new ACmpHolder);
    holder->OnCreated();
    return holder;
}

TClassDescription *ACmpHolder::ClassDescription() const { return &gHolder; }

TClassDescription &HeldDescription() { return gHeld; }
TClassDescription &HolderDescription() { return gHolder; }

TPtr<ACmpHolder> FilledHolder() {
    TPtr<ACmpHolder> holder = ACmpHolder::Create();
    holder->mCount = 7;
    holder->mName = TString("Lead \"A\"");
    holder->mRatio = 0.5;
    // These two and the cache's value differ from the 0 of a new holder, so a test can tell
    // whether a write or read carried them over.
    holder->mSkipped = 3;
    holder->mScratch = 9;
    holder->Held().mValue = -4;
    holder->Held().mLabel = TString("inner");
    holder->Cache().mValue = 11;
    return holder;
}

std::string TextOf(ACompound &compound) {
    TPtr<document_testing::TByteDevice> device = document_testing::TByteDevice::Make();
    TPtr<ATextStream> stream(new ATextStream);
    // The stream gets a second pointer to the same device, and the local one keeps the device
    // alive for reading the result.
    stream->SetDevice(TPtr<AStreamDevice>(device.Get()));
    stream->SetUtf8();
    compound.WriteText(*stream);
    return device->Text();
}

std::string XmlOf(ACompound &compound) {
    TPtr<document_testing::TByteDevice> device = document_testing::TByteDevice::Make();
    TPtr<AXmlStream> stream(new AXmlStream);
    stream->SetDevice(TPtr<AStreamDevice>(device.Get()));
    // WriteXml runs inside an element that the caller opens, named here after the class id. The
    // element is closed before the text is taken.
    stream->BeginElement(compound.ClassDescription()->ClassId().Name());
    compound.WriteXml(*stream);
    stream->EndElement();
    return device->Text();
}

std::vector<std::uint8_t> BinaryOf(ACompound &compound) {
    TPtr<document_testing::TByteDevice> device = document_testing::TByteDevice::Make();
    TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
    // This gives the body alone, without the head and class table that ReadDocument in
    // document_reading.h expects before it.
    compound.WriteBinary(*stream);
    return device->mBytes;
}

} // namespace compound_testing
