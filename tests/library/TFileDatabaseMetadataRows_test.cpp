/*
 * Checks the rows that the database derives from an entry's metadata: metadata and shared text
 * values, search rows, device references and keyword links. A typical test adds a file with
 * metadata, changes the metadata or the stored rows, calls one update method and counts or reads
 * the affected tables. The tables differ in how they are renewed: metadata rows, device references
 * and keyword links are replaced for the file concerned, while a search row is written anew and
 * the earlier one stays.
 */
#include "record_test_support.h"

#include "library/metadata.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ol = zorvant::oxil_library;
using zorvant::testing::LogCapture;

using TMetadataRows = TRecordsTest;

// The genre is the same for every caller and the author varies, so files built from it share one
// text value and differ in the other.
ol::Metadata STechno(const char *author) {
    ol::Metadata metadata;
    metadata.setStringValue(ol::keyId("genr"), "Techno");
    metadata.setStringValue(ol::keyId("auth"), author);
    return metadata;
}

TEST_F(TMetadataRows, ValuesAreRowsAndTextsAreSharedValues) {
    ol::Metadata metadata = STechno("X");
    // Numbers are kept in value_id itself, and this one needs more than 32 bits. Texts go to
    // metadata_values and are referred to by id.
    metadata.setIntValue(ol::keyId("PaDS"), 1234567890123);
    const std::int32_t first = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), metadata);
    const std::int32_t second = mDatabase->AddOrUpdateFile(WriteFile("b.wav", "b"), STechno("Y"));

    EXPECT_EQ(Query("SELECT key || ':' || value_id FROM metadata WHERE file_id = " + Id(first) +
                    " AND key = metadatakeyid('pack-download-size')"),
              Code("PaDS") + ":1234567890123");
    EXPECT_EQ(Count("metadata_values WHERE value = 'Techno'"), "1");
    EXPECT_EQ(Query("SELECT DISTINCT md.value_id FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id "
                    "WHERE mv.value = 'Techno'"),
              Query("SELECT id FROM metadata_values WHERE value = 'Techno'"));
    EXPECT_EQ(Count("metadata WHERE file_id = " + Id(second)), "2");
    // Reading them back gives what was stored.
    EXPECT_EQ(mDatabase->ReadMetadata(first, false)->mValues, metadata.mValues);

    // Storing again replaces the rows and keeps the shared value.
    mDatabase->StoreMetadata(second, STechno("Z"));
    EXPECT_EQ(Query("SELECT mv.value FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id WHERE "
                    "md.file_id = " +
                    Id(second) + " ORDER BY mv.value"),
              "Techno,Z");
    // Y is no longer used by either file, but its text value is still there: storing replaces a
    // file's rows without removing values left over.
    EXPECT_EQ(Count("metadata_values WHERE value IN ('Techno', 'Y')"), "2");
}

TEST_F(TMetadataRows, SearchTextsFollowNameTypeAndKeys) {
    // Type and device name reach the system text, the title reaches the tags, and the DvId value
    // appears in neither.
    ol::Metadata device;
    device.setStringValue(ol::keyId("DvTy"), "Instrument");
    device.setStringValue(ol::keyId("DvCN"), "Synth");
    device.setStringValue(ol::keyId("titl"), "Lead");
    device.setStringValue(ol::keyId("DvId"), "device:zorvant:instr:Operator");

    struct Case {
        const char *name;
        std::optional<ol::Metadata> metadata;
        std::string sys;
        std::string tags;
    };
    // The order of the words is fixed by the database and not by the order of setting: Synth
    // precedes Instrument, and the author precedes the genre. Each tag brings its own leading
    // space.
    const std::vector<Case> cases = {
        {"Kick.wav", std::nullopt, "Kick.wav Wave", ""},
        {"Techno.wav", STechno("X"), "Techno.wav Wave", " X Techno"},
        {"Lead.wav", device, "Lead.wav Wave Synth Instrument", " Lead"},
    };
    for (const Case &c : cases) {
        const std::int32_t id = mDatabase->AddOrUpdateFile(WriteFile(c.name, "x"), c.metadata);
        EXPECT_EQ(SysText(id), c.sys) << c.name;
        EXPECT_EQ(TagsText(id), c.tags) << c.name;
    }
    // No file type: the name alone.
    const std::int32_t parent = mDatabase->FindFileIdByPath(Mem(""));
    const std::int32_t none = mDatabase->InsertFile(0, parent, TString(u"none"), 0, 0,
                                                    static_cast<std::int32_t>(ol::kNoFileType), 3, STechno("X"));
    EXPECT_EQ(SysText(none), "none");
}

TEST_F(TMetadataRows, AnUnknownKeyIsLoggedAndSkipped) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), std::nullopt);
    ol::Metadata metadata = STechno("X");
    metadata.addStringValue(ol::keyId("LmtS"), "lost");
    // Created after the file is added, so only messages from StoreMetadata are counted.
    LogCapture log;
    mDatabase->StoreMetadata(file, metadata);
    // The message gives the key as a decimal number: the characters of LmtS are the bytes 4C 6D 74
    // 53, which read as one number make 1282241619.
    EXPECT_EQ(log.count("default|2|Database: Unknown metadata key: 1282241619"), 1) << log.lines();
    // The genre and author are stored although the unknown key came with them.
    EXPECT_EQ(Count("metadata WHERE file_id = " + Id(file)), "2");
    EXPECT_EQ(Count("metadata WHERE key = " + Code("LmtS")), "0");
}

TEST_F(TMetadataRows, OneDeviceIdUnderBothKeysIsOneDeviceReference) {
    ol::Metadata metadata;
    metadata.setStringValue(ol::keyId("DvId"), "device:vst3:instr:synth");
    metadata.addStringValue(ol::keyId("DvCI"), "device:vst3:instr:synth");
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.xpr", "a"), metadata);
    // The device is identified by its text, so DvId and DvCI with equal values lead to one device
    // and one link.
    EXPECT_EQ(Count("devices"), "1");
    EXPECT_EQ(Query("SELECT fd.file_id || ' ' || d.dev_identifier FROM file_devices AS fd JOIN devices AS d ON d.id = "
                    "fd.devices_id"),
              Id(file) + " device:vst3:instr:synth");
    // Rebuilt, not added to.
    mDatabase->UpdateFileDevices(file);
    EXPECT_EQ(Count("file_devices"), "1");
}

TEST_F(TMetadataRows, EveryWriteOfTheSearchRowIsANewRow) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), std::nullopt);
    const std::string before = Column("aggr_id", file);
    const std::string rows = Count("search_aggregation_content");
    // Resetting the column first makes the 11 at the end proof that the call writes it.
    Execute("UPDATE files SET md_version = 0 WHERE file_id = " + Id(file));

    mDatabase->UpdateSearchAggregation(file, TString(u"b.wav"), "Wave", STechno("X"));
    // The entry now points to the added row, while the earlier row stays in the table under its
    // old docid. Code that counts search rows cannot take the count for the number of files.
    EXPECT_EQ(Count("search_aggregation_content"), std::to_string(std::stoi(rows) + 1));
    EXPECT_NE(Column("aggr_id", file), before);
    EXPECT_EQ(Count("search_aggregation_content WHERE docid = " + before), "1");
    // The name comes from the argument; the entry itself was added as a.wav.
    EXPECT_EQ(SysText(file), "b.wav Wave");
    EXPECT_EQ(Column("md_version", file), "11");
}

TEST_F(TMetadataRows, KeywordLinksFollowTheKeywordKeys) {
    ol::Metadata metadata;
    metadata.addStringValue(ol::keyId("Keyw"), "Mood|Dark");
    metadata.addStringValue(ol::keyId("Keyw"), "Drums");
    metadata.addStringValue(ol::keyId("UKey"), "Mine");
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), metadata);
    const std::int32_t dark = mDatabase->FindKeywordFileId(TString(u"Mood|Dark"));
    const std::int32_t drums = mDatabase->FindKeywordFileId(TString(u"Drums"));
    const std::int32_t mine = mDatabase->FindKeywordFileId(TString(u"Mine"));
    ASSERT_GT(dark, 0);
    const std::string links = "SELECT keyw_id FROM keywords WHERE file_id = " + Id(file) + " ORDER BY keyw_id";
    // Ids are sorted, so this order shows that the entry for Drums was created before the one for
    // Mood|Dark, although its value was added second.
    EXPECT_EQ(Query(links), Id(drums) + "," + Id(dark) + "," + Id(mine));

    metadata.removeStringValue(ol::keyId("Keyw"), "Drums");
    // A link from another file id to the same keyword, to show that the update removes links of
    // the given file only.
    Execute("INSERT INTO keywords VALUES (" + Id(file + 1000) + ", " + Id(drums) + ")");
    mDatabase->UpdateKeywordMappings(file, metadata);
    EXPECT_EQ(Query(links), Id(dark) + "," + Id(mine));
    // Only that link went; the keyword entry and other files' links stay.
    EXPECT_EQ(Count("keywords WHERE keyw_id = " + Id(drums)), "1");
    EXPECT_EQ(mDatabase->FindKeywordFileId(TString(u"Drums")), drums);
}

TEST_F(TMetadataRows, RefreshRederivesTheSearchRowAndSubtypeFromWhatIsStored) {
    ol::Metadata drums;
    drums.setStringValue(ol::keyId("DvId"), "device:zorvant:instr:DrumGroupDevice");
    drums.setStringValue(ol::keyId("DvTy"), "Instrument");
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("kit.xpr", "x"), drums);
    // Subtype, name and device links are changed behind the database's back, while the metadata
    // rows stay intact. The refresh has to rebuild everything from those rows and the stored name.
    Execute("UPDATE files SET subtype = 0, name = 'renamed.xpr' WHERE file_id = " + Id(file));
    Execute("DELETE FROM file_devices");

    mDatabase->RefreshDerivedFileData(file);
    EXPECT_EQ(Column("subtype", file), Code("drdp"));
    EXPECT_EQ(SysText(file), "renamed.xpr Device Preset Instrument");
    EXPECT_EQ(Count("file_devices WHERE file_id = " + Id(file)), "1");
    const std::string rows = Count("search_aggregation_content");
    // An id without an entry is accepted and adds no search row.
    mDatabase->RefreshDerivedFileData(file + 100);
    EXPECT_EQ(Count("search_aggregation_content"), rows);
}

TEST_F(TMetadataRows, AMovedEntrysSearchRowNamesItsNewName) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("A/old.wav", "a"), STechno("X"));
    MakeFolder("B");
    // The entry keeps its id across folders. Its tags come from the stored metadata, so they
    // survive the move while the name in the search row changes.
    ASSERT_EQ(mDatabase->MoveFileToPath(file, Mem("B/new.wav")), file);
    EXPECT_EQ(SysText(file), "new.wav Wave");
    EXPECT_EQ(TagsText(file), " X Techno");
}

} // namespace
