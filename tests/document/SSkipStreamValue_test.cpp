#include "document/SSkipStreamValue.h"

#include "node_reading_testing.h"
#include "node_testing.h"

#include <gtest/gtest.h>

using namespace node_reading_testing;

namespace {

// Every kind of stored value, nested, is passed over up to the marker written after it.
TEST(SSkipStreamValue, PassesOverEveryKindOfStoredValue) {
    const auto schema = Schema({Model("Song", NClassKind::kCompound,
                                      {{"Title", SBaseTypeClassId<TString>()},
                                       {"Tracks", Class("Tracks")},
                                       {"Levels", Class("Levels")},
                                       {"Blob", Class("Blob")}}),
                                Model("Track", NClassKind::kCompound, {{"Gain", SBaseTypeClassId<float>()}}),
                                Model("Tracks", NClassKind::kList), Model("Levels", NClassKind::kArray),
                                Model("Blob", NClassKind::kByteBag), Model("Nothing", 9)});
    TStoredValues values;
    const unsigned char bytes[20] = {};
    values.Write(TString("Demo"));
    values.Write(2, Class("Track"), 0, 0.5F, Class("Track"), 1, 0.25F, TClassId());
    values.Write(3, SBaseTypeClassId<int>(), 1, 2, 3);
    values.Write(20);
    values.mWriter->WriteRaw(bytes, 20);
    values.Write(0, 12345);

    ABinStream &stream = values.Reader();
    SSkipStreamValue(stream, Class("Song"), schema.get());
    // A class of an unknown kind stores nothing.
    SSkipStreamValue(stream, Class("Nothing"), schema.get());
    int marker = 0;
    stream.Read(marker);
    EXPECT_EQ(marker, 12345);
}

TEST(SSkipStreamValue, AClassWithoutModelFails) {
    const auto schema = Schema({});
    TStoredValues values;
    EXPECT_EQ(node_testing::NodeError([&] { SSkipStreamValue(values.Reader(), Class("Song"), schema.get()); }),
              "Missing compound model for class \"Song\"");
}

} // namespace
