/*
 * Checks which packs and library folders the pack component lists for a search text and a hot-swap
 * target, and which stored rows an update of the pack lists writes, keeps or removes. The tests
 * call the component through Packs() and compare short result strings or the aggr_id column of a
 * row. That column serves as a write marker: it stays while a row is left alone and changes when
 * the pack is written again. The expected lists rest on SetUp, so a new entry there can change
 * several of them.
 */
#include "library/TPackLabelDbComponent.h"

#include "label_test_library.h"
#include "library/TFileDatabase.h"
#include "library/metadata_changes.h"

#include <gtest/gtest.h>

namespace {

namespace ol = zorvant::oxil_library;

// Two available packs and one unavailable one below "<packs>"; library folders (places of kinds 0 and
// 6) with instruments, drum kits and samples; a user library and a hidden library folder, which are no
// packs.
class TPackLabelDbComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLibrary.Pack("Strings", SType("vpak"), "https://packs.example/strings");
        mLibrary.Pack("Brass", SType("vpak"));
        mLibrary.Pack("Choir", SType("upck"));
        const TTestValue instrument{"device-type", {"Instrument"}};
        // This second value marks both kits as drum-group devices. Drums holds nothing else, so a
        // target that refuses them drops the whole folder, while Core stays through Bass.xpr.
        const TTestValue drumKit{"device-id", {kDrumGroupDeviceId}};
        mLibrary.Place("Core", kCorePlace, SType("lfld"));
        mLibrary.Entry("Core/Bass.xpr", SType("xpr-"), {instrument});
        mLibrary.Entry("Core/Kit.xgr", SType("xgr-"), {instrument, drumKit});
        mLibrary.Place("Drums", kPackPlace, SType("lfld"));
        mLibrary.Entry("Drums/Kit Deep.xgr", SType("xgr-"), {instrument, drumKit});
        mLibrary.Place("Loops", kPackPlace, SType("lfld"));
        mLibrary.Entry("Loops/Beat.wav", SType("wav-"));
        mLibrary.Place("Mine", kUserPlace, SType("lfld"));
        mLibrary.Entry("Mine/Echo.xpr", SType("xpr-"), {{"device-type", {"Audio Effect"}}});
        mLibrary.Place("Hidden", kCorePlace, SType("lfld"));
        mLibrary.Entry("Hidden/Lead.xpr", SType("xpr-"), {instrument});
        mLibrary.Hide("Hidden");
    }

    TPackLabelDbComponent &Packs() { return mLibrary.Database().GetPackLabelComponent(); }
    std::vector<std::string> Load(const std::string &text, const THotSwapFilter &filter) {
        return SMatches(Packs().LoadAllPacks(text, filter));
    }
    std::string AggregationId(std::int32_t fileId) {
        return SColumnText("SELECT aggr_id FROM files WHERE file_id = " + std::to_string(fileId));
    }
    std::string SColumnText(const std::string &sql) {
        TDbStatementRef query = mLibrary.Database().GetConnection()->CreateStatement(sql.c_str());
        std::string value;
        // An id without a row gives an empty string instead of a failure, so a comparison says
        // something just for a row known to exist.
        if (query->Next())
            query->GetColumnText(0, value);
        return value;
    }
    TPackRecord Stored(const std::string &name) {
        // The unfiltered list holds library folders too, and the first record with the name wins,
        // so this suits names that occur once.
        for (const TPackRecord &pack : Packs().LoadAllPacks("", {}))
            if (SUtf8(pack.mName) == name)
                return pack;
        ADD_FAILURE() << name;
        return {};
    }

    TLabelTestLibrary mLibrary;
};

TEST_F(TPackLabelDbComponentTest, ListsPacksAndUnderATargetTheLibraryFoldersHoldingWhatFits) {
    const std::vector<std::string> all = {"Brass:1", "Choir:1", "Core:1", "Drums:1", "Loops:1", "Strings:1"};
    // A text of two letters does not narrow the list: "ab" occurs in no name, yet gives all six.
    // The digit is 0 for a folder listed because of a file in it, as Loops:0 for "Beat", and 1
    // otherwise. Under {1, 1, 0x4} Core stays for Bass.xpr, Loops passes by the mask, and Drums
    // falls out with its one drum-group kit.
    const struct {
        std::string mText;
        THotSwapFilter mFilter;
        std::vector<std::string> mPacks;
    } cases[] = {
        {"", {}, all},
        {"ab", {}, all},
        {"", {7, 1, 0x4}, all},
        // A device by files.device_type, an instrument also by the mask.
        {"", {0, 1, 0}, {"Core:0", "Drums:0"}},
        {"", {0, 2, 0}, {}},
        {"", {0, 1, 0x4}, {"Core:0", "Drums:0", "Loops:0"}},
        // A chain in a drum pad takes no drum-group device.
        {"", {1, 1, 0}, {"Core:0"}},
        {"", {1, 1, 0x4}, {"Core:0", "Loops:0"}},
        {"", {2, 0, 0x4}, {"Loops:0"}},
        {"", {3, 0, 0x20}, {"Core:0", "Drums:0"}},
        {"Strings", {}, {"Strings:1"}},
        {"Choir", {}, {"Choir:1"}},
        {"Core", {}, {"Core:1"}},
        {"Beat", {}, {"Loops:0"}},
        {"Lead", {}, {}},
        {"Bass", {0, 1, 0}, {"Core:0"}},
        {"Beat", {0, 1, 0}, {}},
        {"Beat", {0, 1, 0x4}, {"Loops:0"}},
        {"Kit*", {0, 1, 0x20}, {"Core:0", "Drums:0"}},
        {"Kit*", {1, 1, 0x20}, {}},
        {"Bass", {2, 0, 0x20}, {"Core:0"}},
        {"Bass", {0, 2, 0}, {}},
        {"Strings", {0, 1, 0}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Load(c.mText, c.mFilter), c.mPacks) << c.mText << " " << SFilterText(c.mFilter);
}

TEST_F(TPackLabelDbComponentTest, UpdatingTheAvailablePacksKeepsTheOthers) {
    Packs().UpdateAvailablePacks({});
    EXPECT_EQ(Load("", {}), (std::vector<std::string>{"Choir:1", "Core:1", "Drums:1", "Loops:1"}));

    TPackRecord horns;
    horns.mName = TString("Horns");
    horns.mFileType = static_cast<std::int32_t>(SType("vpak"));
    Packs().UpdateAvailablePacks({horns});
    // Takes away Choir alone; Horns has the type of the available packs and stays.
    Packs().UpdateUnavailablePacks({});
    EXPECT_EQ(Load("", {}), (std::vector<std::string>{"Core:1", "Drums:1", "Horns:1", "Loops:1"}));
}

// A pack is written again when any field differs from the stored one, and only then.
TEST_F(TPackLabelDbComponentTest, OnlyAChangedPackIsWrittenAgain) {
    // Read back from the database, so that passing it in again differs in no field; Brass gets an
    // address it did not have, which is its one difference.
    const TPackRecord strings = Stored("Strings");
    const TPackRecord brass = Stored("Brass");
    const std::string stringsRow = AggregationId(strings.mFileId);
    const std::string brassRow = AggregationId(brass.mFileId);
    TPackRecord moved = brass;
    moved.mPageUrl = TUrl(TString("https://packs.example/brass"));
    Packs().UpdateAvailablePacks({strings, moved});

    EXPECT_EQ(AggregationId(strings.mFileId), stringsRow);
    // This also holds for a row that is gone, so the lookup by name below is what shows that Brass
    // still exists.
    EXPECT_NE(AggregationId(brass.mFileId), brassRow);
    EXPECT_EQ(SUtf8(Stored("Brass").mPageUrl.ToString()), "https://packs.example/brass");
    EXPECT_EQ(SUtf8(Stored("Strings").mPageUrl.ToString()), "https://packs.example/strings");
}

// Of two stored packs that carry one name only the one read first is compared and kept; the other
// is not looked at, so it is not removed either.
TEST_F(TPackLabelDbComponentTest, OfTwoStoredPacksWithOneNameTheFirstTakesPart) {
    const std::int32_t second = mLibrary.Pack("Strings Two", SType("vpak"));
    const ol::MetadataKeyId displayName = ol::keyId("PaNm");
    // Deleting the old display name in the same change leaves the row with the one name "Strings".
    mLibrary.Database().ApplyMetadataChanges(
        second, ol::MetadataChanges().deleteAllFor(displayName).addStringValue(displayName, "Strings"));
    const TPackMap stored = SLoadPackMap(KLoadAllAvailablePacksQuery, mLibrary.Database());
    // Three available rows, Brass and two called Strings, fold into two map entries because the
    // name is the key.
    ASSERT_EQ(stored.size(), 2u);
    const TPackRecord first = stored.at(TString("Strings"));
    ASSERT_NE(first.mFileId, second);
    const std::string firstRow = AggregationId(first.mFileId);
    const std::string secondRow = AggregationId(second);

    // Brass is missing from the list and goes; the second Strings row is missing too but has no
    // map entry, so it stays with its aggr_id.
    Packs().UpdateAvailablePacks({first});
    EXPECT_EQ(Load("", {}),
              (std::vector<std::string>{"Choir:1", "Core:1", "Drums:1", "Loops:1", "Strings:1", "Strings:1"}));
    EXPECT_EQ(AggregationId(first.mFileId), firstRow);
    EXPECT_EQ(AggregationId(second), secondRow);
}

} // namespace
