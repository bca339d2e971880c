/*
 * Passes over stored values without building nodes and checks where the stream stands afterwards.
 * The schema drives the skipping just as it drives reading, so values nested in compounds, lists,
 * arrays and byte bags are followed down to their ends. A marker written behind the value shows
 * whether the skip stopped at the right byte. Missing models, recursion and counts beyond the
 * input still have to end in a document error.
 */
#include "document/SSkipStreamValue.h"

#include "document/TDocumentNestingScope.h"
#include "node_reading_testing.h"
#include "node_testing.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    // The values follow the members of Song in model order: Title, Tracks, Levels, Blob. Another
    // order would make the skip take one member's bytes for another's.
    values.Write(TString("Demo"));
    // The list has next id 2 and two tracks with ids 0 and 1, each storing just its Gain; the
    // empty class id ends it.
    values.Write(2, Class("Track"), 0, 0.5F, Class("Track"), 1, 0.25F, TClassId());
    values.Write(3, SBaseTypeClassId<int>(), 1, 2, 3);
    values.Write(20);
    values.mWriter->WriteRaw(bytes, 20);
    // The 0 ends the chunks of the byte bag, and 12345 is the marker.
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

// Crafted values passed over as a member the class no longer has, under a limited address space.
TEST(SSkipStreamValue, HostileValuesEndInTheirDocumentErrorWithinTheMemoryBound) {
    struct Case {
        const char *mClass;
        std::function<void(TStoredValues &)> mWrite;
        std::string mError;
    };
    const std::vector<Case> cases = {
        {"Loop", [](TStoredValues &) {}, "Class \"Loop\" holds itself"},
        {"Nest",
         [](TStoredValues &values) {
             // Each round starts a list inside the element of the list before, so skipping goes
             // one level deeper per round until the nesting limit ends it.
             for (int level = 0; level < 200000; ++level)
                 values.Write(0, Class("Nest"), level);
             values.Write(0, TClassId());
         },
         SDocumentNestingError().ToStdString()},
        // Each of 2^31 empty elements would be passed over for nothing.
        {"Points", [](TStoredValues &values) { values.Write(0x7FFFFFFF, Class("Empty")); },
         "Encountered array longer than the rest of the document."},
    };
    // Empty has no members, so an array of it stores no element bytes. Its count must be checked
    // against the rest of the document, or the loop over the elements would run 0x7FFFFFFF times.
    std::unique_ptr<TDocumentSchema> schema =
        Schema({Model("Loop", NClassKind::kCompound, {{"Self", Class("Loop")}}), Model("Nest", NClassKind::kList),
                Model("Empty", NClassKind::kCompound), Model("Points", NClassKind::kArray)});
    for (const Case &c : cases) {
        // The input is built under the same limit as the skip, and just the error text is handed
        // back for the comparison.
        const std::string outcome = zorvant::testing::RunWithLimitedAddressSpace([&] {
            TStoredValues values;
            values.mDevice->mKnownSize = true;
            c.mWrite(values);
            return node_testing::NodeError([&] { SSkipStreamValue(values.Reader(), Class(c.mClass), schema.get()); });
        });
        EXPECT_EQ(outcome, c.mError) << c.mClass;
    }
}

} // namespace
