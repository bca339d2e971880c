#include "document/SSkipStreamValue.h"

#include "LinkedRegistry.h"
#include "document/ABinStream.h"
#include "document/AComponentData.h"
#include "document/BaseTypes.h"
#include "document/TDocumentSchema.h"
#include "document_stream_device.h"
#include "shared/base/RegisteredTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using document_testing::ErrorOf;
using document_testing::TByteDevice;
using document_testing::TTextContentScope;

TCompoundModel Model(const char *name, std::int32_t kind, std::vector<TCompoundModel::TMemberModel> members = {}) {
    TCompoundModel model;
    model.mClassId = TClassId(TString(name));
    model.mKind = kind;
    model.mMembers = std::move(members);
    return model;
}

TCompoundModel::TMemberModel Member(const char *name, TClassId type) {
    return {TString(name), TString(), std::move(type), TClassId(), NClassKind::kBaseValue};
}

class SSkipStreamValueTest : public ::testing::Test {
protected:
    SSkipStreamValueTest() {
        const TClassId item(TString("Item"));
        mSchema.SetModels({Model("Item", NClassKind::kCompound,
                                 {Member("A", SBaseTypeClassId<int>()), Member("B", SBaseTypeClassId<TString>())}),
                           Model("Items", NClassKind::kList), Model("Bag", NClassKind::kByteBag),
                           Model("Row", NClassKind::kArray),
                           Model("Loop", NClassKind::kCompound, {Member("Self", TClassId(TString("Loop")))})});
        mSchema.BuildIndexes();
    }

    // Writes the value, then a marker; skipping the value must leave the stream at the marker.
    void ExpectSkipped(const TClassId &classId, const std::function<void(ABinStream &)> &write) {
        TPtr<TByteDevice> device = TByteDevice::Make();
        {
            TPtr<ABinStream> out(new ABinStream(TPtr<AStreamDevice>(device.Get()), 0));
            write(*out);
            out->Write(0x5eed);
        }
        TPtr<ABinStream> in(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make(device->mBytes).Get()), 0));
        in->SetVersion(5);
        SSkipStreamValue(*in, classId, &mSchema);
        int marker = 0;
        in->Read(marker);
        EXPECT_EQ(marker, 0x5eed) << classId.Name().ToStdString();
    }

    TDocumentSchema mSchema{1, 0};
    TTextContentScope mCorrupt{NTexts::ACompound::sErrorDocumentCorruptWhileReading, "$2"};
};

TEST_F(SSkipStreamValueTest, PassesOverEachKindOfValue) {
    auto item = [](ABinStream &out, int a) {
        out.Write(a);
        out.Write(TString("text"));
    };
    ExpectSkipped(SBaseTypeClassId<int>(), [](ABinStream &out) { out.Write(3); });
    ExpectSkipped(TClassId(TString("Item")), [&](ABinStream &out) { item(out, 1); });
    // A list: its id counter, then class id, element id and value of each element, up to the empty class id.
    ExpectSkipped(TClassId(TString("Items")), [&](ABinStream &out) {
        out.Write(10);
        out.Write(TClassId(TString("Item")));
        out.Write(3);
        item(out, 1);
        out.Write(TClassId(TString("Item")));
        out.Write(9);
        item(out, 2);
        out.Write(TClassId());
    });
    ExpectSkipped(TClassId(TString("Bag")), [](ABinStream &out) {
        const unsigned char chunk[3] = {1, 2, 3};
        out.Write(3);
        out.WriteRaw(chunk, 3);
        out.Write(0);
    });
    ExpectSkipped(TClassId(TString("Row")), [&](ABinStream &out) {
        out.Write(2);
        out.Write(TClassId(TString("Item")));
        item(out, 1);
        item(out, 2);
    });
}

TEST_F(SSkipStreamValueTest, RefusesClassesWithoutAModelAndCompoundsThatHoldThemselves) {
    TPtr<ABinStream> in(new ABinStream(TPtr<AStreamDevice>(TByteDevice::Make(std::vector<std::uint8_t>(64)).Get()), 0));
    EXPECT_EQ(ErrorOf([&] { SSkipStreamValue(*in, TClassId(TString("Nothing")), &mSchema); }),
              "Missing compound model for class \"Nothing\"");
    EXPECT_EQ(ErrorOf([&] { SSkipStreamValue(*in, TClassId(TString("Loop")), &mSchema); }),
              "Class contains itself in the document's models: Loop");
}

} // namespace
