/*
 * Checks how metadata reaches the rows of a file entry and how it is read back. The first test
 * feeds metadata to DeviceIdForPreset without a database. The others store an entry, apply
 * changes, scan results or cloud data to it, and compare its columns, search texts and keyword
 * links with what is expected. Together they cover two rules: a change that alters nothing or
 * fails leaves the rows as they were, and a successful one updates the derived data along with the
 * metadata.
 */
#include "record_test_support.h"

#include "library/metadata_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ol = zorvant::oxil_library;

using TMetadataApplication = TRecordsTest;

// Takes exactly four characters plus the terminator, so a code of another length does not compile.
// The cast gives the signed form in which the subtype is compared.
std::int32_t SCode(const char (&code)[5]) { return static_cast<std::int32_t>(AFileTypes::MakeTypeId(code)); }

TEST(DeviceIdForPreset, DerivesTheDeviceColumnsFromTheMetadata) {
    struct Case {
        const char *what;
        // Lists of pairs and not maps, because one key may occur several times, as DvCI and clty
        // do below.
        std::vector<std::pair<ol::MetadataKeyId, std::string>> texts;
        std::vector<std::pair<ol::MetadataKeyId, std::int64_t>> numbers;
        // Follows the DvTy text: Instrument gives 1, Audio Effect 2 and Midi Effect 4. Spelling
        // counts, so "midi effect" gives 0, as does metadata without DvTy.
        std::int32_t deviceType;
        std::int32_t vendor;
        // The bits of an entry's flags to keep; no value means that there is nothing to mask. The
        // mask -2 has every bit set but the lowest, so flags of 35 become 34.
        std::optional<std::int32_t> mask;
        std::int32_t subtype;
    };
    const std::string group = "device:zorvant:instr:InstrumentGroupDevice";
    const std::string drums = "device:zorvant:instr:DrumGroupDevice";
    const std::string vexa = "device:zorvant:instr:VxDeviceInstrument";
    // The vendor is 1 for the device:zorvant ids, 16 for the device:vst3 one and 0 without an id.
    // A group gets drdp when one of its DvCI values names the drum device. The rules have an
    // order: the Vexa id alone gives vxSD, but a VxTy text present as well replaces that with
    // vxMG. Among several clty numbers the smallest decides, so 2 and 4 give wkpA, while 4 alone
    // gives wkpM.
    const std::vector<Case> cases = {
        {"group with drums",
         {{ol::keyId("DvId"), group}, {ol::keyId("DvCI"), drums}, {ol::keyId("DvCI"), "device:zorvant:audiofx:Eq"}},
         {},
         0,
         1,
         std::nullopt,
         SCode("drdp")},
        {"group without drums",
         {{ol::keyId("DvId"), group}, {ol::keyId("DvCI"), "device:zorvant:audiofx:Eq"}},
         {},
         0,
         1,
         std::nullopt,
         0},
        {"drum group",
         {{ol::keyId("DvId"), drums}, {ol::keyId("DvTy"), "Instrument"}},
         {},
         1,
         1,
         std::nullopt,
         SCode("drdp")},
        {"Vexa device", {{ol::keyId("DvId"), vexa}}, {}, 0, 1, std::nullopt, SCode("vxSD")},
        {"the later patch type wins",
         {{ol::keyId("DvId"), vexa}, {ol::keyId("VxTy"), "Vexa Note Generator"}},
         {},
         0,
         1,
         std::nullopt,
         SCode("vxMG")},
        {"note transformation",
         {{ol::keyId("VxTy"), "Vexa Note Transformation"}},
         {},
         0,
         0,
         std::nullopt,
         SCode("vxMT")},
        {"the smallest clip type decides",
         {},
         {{ol::keyId("clty"), 2}, {ol::keyId("clty"), 4}},
         0,
         0,
         std::nullopt,
         SCode("wkpA")},
        {"MIDI clip", {}, {{ol::keyId("clty"), 4}}, 0, 0, std::nullopt, SCode("wkpM")},
        {"other clip", {}, {{ol::keyId("clty"), 3}}, 0, 0, std::nullopt, 0},
        {"backup", {}, {{ol::keyId("DoBc"), 1}}, 0, 0, std::nullopt, SCode("wkpB")},
        {"no backup", {}, {{ol::keyId("DoBc"), 0}}, 0, 0, std::nullopt, 0},
        {"hidden", {}, {{ol::keyId("FoHC"), 1}}, 0, 0, -2, 0},
        {"not hidden", {}, {{ol::keyId("FoHC"), 0}}, 0, 0, std::nullopt, 0},
        {"device types are exact", {{ol::keyId("DvTy"), "midi effect"}}, {}, 0, 0, std::nullopt, 0},
        {"MIDI effect", {{ol::keyId("DvTy"), "Midi Effect"}}, {}, 4, 0, std::nullopt, 0},
        {"audio effect of a plug-in",
         {{ol::keyId("DvTy"), "Audio Effect"}, {ol::keyId("DvId"), "device:vst3:audiofx:x"}},
         {},
         2,
         16,
         std::nullopt,
         0},
    };
    for (const Case &c : cases) {
        ol::Metadata metadata;
        // Values are added and not set, so that a repeated key keeps all its values.
        for (const auto &[key, text] : c.texts)
            metadata.addStringValue(key, text);
        for (const auto &[key, number] : c.numbers)
            metadata.addIntValue(key, number);
        const TPresetDeviceData device = TFileDatabase::DeviceIdForPreset(metadata);
        EXPECT_EQ(device.mDeviceType, c.deviceType) << c.what;
        EXPECT_EQ(device.mDeviceVendor, c.vendor) << c.what;
        EXPECT_EQ(device.mFlagsMask, c.mask) << c.what;
        EXPECT_EQ(device.mSubtype, c.subtype) << c.what;
        // The device id is the DvId text unchanged, or empty when the metadata has none.
        EXPECT_EQ(device.mDeviceId.ToStdString(), metadata.stringValue(ol::keyId("DvId"), "")) << c.what;
    }
    // Absent metadata is valid input and gives the same neutral result as metadata without device
    // keys.
    const TPresetDeviceData none = TFileDatabase::DeviceIdForPreset(std::nullopt);
    EXPECT_EQ(none.mDeviceType + none.mDeviceVendor + none.mSubtype, 0);
    EXPECT_TRUE(none.mDeviceId.IsEmpty());
    EXPECT_FALSE(none.mFlagsMask);
}

// Gives an entry one title and one user keyword. The two differ in later tests: the keyword also
// makes a keyword link and counts as user data, the title does not.
ol::Metadata STitle(const std::string &title) {
    ol::Metadata metadata;
    metadata.setStringValue(ol::keyId("titl"), title);
    metadata.addStringValue(ol::keyId("UKey"), "Mine");
    return metadata;
}

TEST_F(TMetadataApplication, ChangesThatChangeNothingWriteNothing) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), STitle("Old"));
    // Joins the search row id and the number of search rows. A rewrite of the search row would
    // change both, even if its texts stayed the same.
    const std::string rows = Column("aggr_id", file) + Count("search_aggregation_content");

    ol::MetadataChanges same;
    // The entry already has this title, so adding it is no change: the answer is empty and no
    // search row is written.
    same.addStringValue(ol::keyId("titl"), "Old");
    EXPECT_TRUE(mDatabase->ApplyMetadataChanges(file, same).empty());
    EXPECT_EQ(Column("aggr_id", file) + Count("search_aggregation_content"), rows);

    ol::MetadataChanges changes;
    // The title is deleted before the new one is added; an addition alone would not remove "Old".
    changes.deleteAllFor(ol::keyId("titl")).addStringValue(ol::keyId("titl"), "New");
    changes.deleteAllFor(ol::keyId("UKey"));
    // Has to be read before the changes are applied, because the returned changes are replayed on
    // this copy further down.
    const ol::Metadata before = *mDatabase->ReadMetadata(file, false);
    const ol::MetadataChanges applied = mDatabase->ApplyMetadataChanges(file, changes);
    ol::Metadata expected;
    expected.setStringValue(ol::keyId("titl"), "New");
    EXPECT_EQ(mDatabase->ReadMetadata(file, false), expected);
    // The answer is what really turned the stored metadata into the new one.
    EXPECT_EQ(ol::applyMetadataChanges(before, applied), expected);
    EXPECT_EQ(TagsText(file), " New");
    // The stored metadata carries no type: the entry's own keeps its short name in the search row.
    EXPECT_EQ(SysText(file), "a.wav Wave");
    // Deleting the UKey value also removes its keyword link.
    EXPECT_EQ(Count("keywords WHERE file_id = " + Id(file)), "0");
}

TEST_F(TMetadataApplication, AFailedChangeLeavesTheEntryAsItWas) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), STitle("Old"));
    const std::string stored =
        "SELECT key || '=' || value_id FROM metadata WHERE file_id = " + Id(file) + " ORDER BY key";
    // One text holds all that a half-finished change could alter: the metadata rows, the search
    // row id, both search texts and the row counts of two tables. A single comparison then shows
    // whether everything was rolled back.
    const std::string before = Query(stored) + "|" + Column("aggr_id", file) + "|" + SysText(file) + TagsText(file) +
                               "|" + Count("search_aggregation_content") + Count("keywords");
    // The trigger makes the database itself refuse the text "boom", so the failure comes in the
    // middle of storing and not from a check beforehand. Other texts still pass, which the last
    // step of the test relies on.
    Execute("CREATE TEMP TRIGGER boom BEFORE INSERT ON metadata_values WHEN NEW.value = 'boom' BEGIN SELECT "
            "RAISE(ABORT, 'boom'); END");

    ol::MetadataChanges changes;
    changes.addStringValue(ol::keyId("titl"), "boom");
    EXPECT_THROW(mDatabase->ApplyMetadataChanges(file, changes), TException);
    ol::Metadata boom = STitle("boom");
    // The scan path has to roll back as well, although it also writes the columns of the entry.
    EXPECT_THROW(mDatabase->UpdateFileFromMetadata(file, mDatabase->GetFile(file, true), boom), TException);
    EXPECT_EQ(Query(stored) + "|" + Column("aggr_id", file) + "|" + SysText(file) + TagsText(file) + "|" +
                  Count("search_aggregation_content") + Count("keywords"),
              before);
    // A later change begins a transaction of its own.
    changes = ol::MetadataChanges().deleteAllFor(ol::keyId("titl")).addStringValue(ol::keyId("titl"), "fine");
    EXPECT_FALSE(mDatabase->ApplyMetadataChanges(file, changes).empty());
    EXPECT_EQ(TagsText(file), " fine");
}

TEST_F(TMetadataApplication, AScannedFileUpdatesItsRowFromItsMetadata) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), std::nullopt);
    // 35 has its lowest bit set, so the mask from FoHC has something to clear: 35 & -2 is 34. The
    // scanner number 4 is there to show that it survives metadata that brings none of its own.
    Execute("UPDATE files SET scanner_version = 4, flags = 35 WHERE file_id = " + Id(file));
    TFileSystemItem item = mDatabase->GetFile(file, true);
    item.mModificationTime = 77;
    item.mSize = 99;

    ol::Metadata metadata = STitle("T");
    metadata.addIntValue(ol::keyId("FoHC"), 1);
    // Date and size come from the item and not from the file on disk. The metadata names no type
    // yet, so the entry stays a wave file.
    mDatabase->UpdateFileFromMetadata(file, item, metadata);
    EXPECT_EQ(
        Column("scanner_version || ' ' || flags || ' ' || mod_date || ' ' || file_size || ' ' || file_type", file),
        "4 34 77 99 " + Code("wav-"));
    EXPECT_EQ(SysText(file) + "|" + TagsText(file), "a.wav Wave| T");

    // Once the metadata carries a number of its own, it replaces the stored 4. The type in the
    // metadata likewise wins over the item's.
    metadata.mMdVersion = 6;
    metadata.mFileType = AFileTypes::MakeTypeId("aiff");
    mDatabase->UpdateFileFromMetadata(file, item, metadata);
    EXPECT_EQ(Column("scanner_version || ' ' || file_type", file), "6 " + Code("aiff"));
    // A type the registry does not know gives way to the item's.
    metadata.mFileType = AFileTypes::MakeTypeId("zzzz");
    mDatabase->UpdateFileFromMetadata(file, item, metadata);
    // The row held aiff just before, so this shows that the fallback is the type of the item and
    // not the one stored last.
    EXPECT_EQ(Column("file_type", file), Code("wav-"));
}

TEST_F(TMetadataApplication, CloudDataReplacesTheWholeMetadata) {
    const ol::MetadataKeyId factory = ol::metadataKeyRegistry().findByName("zrv-factory-sample").mId;
    const ol::MetadataKeyId imported = ol::metadataKeyRegistry().findByName("zrv-imported-sample").mId;
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("song.als", "s"), STitle("T"));
    // Only s.wav has an entry beforehand. new.wav is neither written to disk nor added, so its
    // entry has to come from the cloud call.
    const std::int32_t sample = mDatabase->AddOrUpdateFile(WriteFile("s.wav", "s"), std::nullopt);
    struct Case {
        bool sync;
        std::string flags;
    };
    // The same call runs twice, with sync on and then off, so the second round shows that bit 256
    // is cleared again and not only ever set.
    for (const Case &c : {Case{true, "256"}, Case{false, "0"}}) {
        mDatabase->UpdateCloudManagerData(Mem("song.als"), TString(u"cloud"), 1234, TString(u"song-1"),
                                          TString(u"hash-1"), c.sync,
                                          {{Mem("s.wav"), factory}, {Mem("new.wav"), imported}});
        EXPECT_EQ(Column("(flags & 256) || ' ' || edit_source || ' ' || edit_date", file), c.flags + " cloud 1234");
    }
    const std::int32_t created = mDatabase->FindFileIdByPath(Mem("new.wav"));
    ASSERT_GT(created, 0);
    // The title and keyword from STitle are absent here because the cloud data takes the place of
    // all earlier values. A sample is recorded as a number, the file id of its entry.
    ol::Metadata expected;
    expected.setStringValue(ol::keyId("CcSI"), "song-1");
    expected.setStringValue(ol::keyId("CcHI"), "hash-1");
    expected.setIntValue(factory, sample);
    expected.setIntValue(imported, created);
    // Only the values are compared, so other members of the metadata that is read back play no
    // part.
    EXPECT_EQ(mDatabase->ReadMetadata(file, false)->mValues, expected.mValues);
}

TEST_F(TMetadataApplication, UserDataReproducesTheKeptMetadata) {
    // A path without an entry gives no value, unlike an entry without metadata, which gives a
    // record with an empty change list.
    EXPECT_FALSE(mDatabase->GetUserData(Mem("missing.wav")));
    const std::int32_t plain = mDatabase->AddOrUpdateFile(WriteFile("plain.wav", "p"), std::nullopt);
    Execute("UPDATE files SET use_count = 5, colors = 9 WHERE file_id = " + Id(plain));
    const std::optional<TFileMetadataChanges> empty = mDatabase->GetUserData(Mem("plain.wav"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->mPath, Mem("plain.wav"));
    EXPECT_EQ(empty->mUseCount, 5);
    // The lowest bit of the stored color is left out, so 9 is read as 8.
    EXPECT_EQ(empty->mColors, 8);
    EXPECT_TRUE(empty->mChanges.empty());

    mDatabase->AddOrUpdateFile(WriteFile("tagged.wav", "t"), STitle("T"));
    const std::optional<TFileMetadataChanges> tagged = mDatabase->GetUserData(Mem("tagged.wav"));
    ASSERT_TRUE(tagged);
    // The transient title is not user data.
    ol::Metadata kept;
    kept.addStringValue(ol::keyId("UKey"), "Mine");
    // The changes are meant to be replayed on empty metadata, so they have to contain everything
    // that is kept.
    EXPECT_EQ(ol::applyMetadataChanges(ol::Metadata(), tagged->mChanges), kept);
}

TEST_F(TMetadataApplication, AChildIsAddedOrUpdatedByItsName) {
    const std::int32_t folder = mDatabase->AddOrUpdateFile(MakeFolder("F"), std::nullopt);
    // The file is not written to disk; the date 5 and the size 6 are taken from the arguments.
    const std::int32_t child = mDatabase->AddChildFile(folder, TString(u"c.xpr"), 5, 6, 16, std::nullopt, STitle("T"));
    EXPECT_EQ(Column("parent_id || ' ' || file_type || ' ' || mod_date || ' ' || file_size", child),
              Id(folder) + " " + Code("xpr-") + " 5 6");
    // The same name in the same folder finds the existing entry, so the id stays and only its data
    // is renewed.
    EXPECT_EQ(mDatabase->AddChildFile(folder, TString(u"c.xpr"), 7, 8, 16, std::nullopt, std::nullopt), child);
    EXPECT_EQ(Column("mod_date || ' ' || file_size", child), "7 8");
}

} // namespace
