#include "document/AGlue.h"

#include "document/ABinStream.h"
#include "document/ATextStream.h"
#include "shared/string/assert.h"

AGlue::AGlue(TPtr<ACompound> child) : mChild(std::move(child)) {
    if (mChild)
        mChild->SetHolder(this);
}

AGlue::~AGlue() { Detach(); }

void AGlue::Detach() noexcept {
    if (mChild && mChild->Holder() == this)
        mChild->SetHolder(nullptr);
    mChild = nullptr;
}

void AGlue::SetChild(TPtr<ACompound> child) {
    if (child.Get() == mChild.Get())
        return;
    Detach();
    mChild = std::move(child);
    if (mChild)
        mChild->SetHolder(this);
}

ACompound &AGlue::RequiredChild() const {
    ZRV_ASSERT(mChild);
    return *mChild;
}

void AGlue::AssignFrom(AGlue &other, bool allMembers) { RequiredChild().AssignFrom(other.RequiredChild(), allMembers); }

void AGlue::ReadText(ATextStream &stream) {
    stream.Expect(TString("="));
    RequiredChild().ReadText(stream);
    stream.Expect(TString(";"));
}

void AGlue::ReadBinary(ABinStream &stream, const TDocumentSchema *schema) {
    RequiredChild().ReadBinary(stream, schema);
}

void AGlue::WriteText(ATextStream &stream) {
    stream.WriteAssign();
    RequiredChild().WriteText(stream);
    stream.EndMember();
}

void AGlue::WriteBinary(ABinStream &stream) { RequiredChild().WriteBinary(stream); }
