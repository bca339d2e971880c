/*
 * Covers entries that do not come from scanning a folder: plug-ins, packs and keywords. Each has
 * its own top-level folder in the files table, created when first needed, and keeps its details in
 * metadata rows. Adding the same thing again must return the same id and replace its rows rather
 * than add to them, so the tests compare ids and counts around a second call. Plug-ins also lead
 * to keywords, because a creator is assigned to the entry as a keyword below Creator.
 */
#include "record_test_support.h"

#include "library/TPluginEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ol = zorvant::oxil_library;

using TResourceRecords = TRecordsTest;

// The sample plug-in shared by the plug-in tests. The second text becomes its folder path, the
// third is the device id that sets it apart, and the last is its creator.
TPluginEntry SSynth() {
    return {TString(u"Synth"), TString(u"VST3::Vendor"),
            TString(u"device:vst3:instr:01234567-89ab-cdef-fedc-ba9876543210"), TString(u"X")};
}

TEST_F(TResourceRecords, APluginIsAnEntryBelowItsPathWithItsCreatorAsKeyword) {
    const TPluginEntry entry = SSynth();
    const std::int32_t synth = mDatabase->AddOrUpdatePlugin(entry);
    ASSERT_GT(synth, 0);
    TLibraryLocation location = TLibraryLocation::FromPlugin(entry);
    EXPECT_EQ(mDatabase->FindFileIdByLocation(location), synth);
    // With the folder flag set, the same location stands for the folder that holds the plug-in, so
    // the lookup gives Vendor instead of Synth.
    location.mIsFolder = true;
    const std::int32_t vendor = mDatabase->FindFileIdByLocation(location);
    EXPECT_EQ(Column("name", vendor), "Vendor");
    EXPECT_EQ(Column("parent_id", synth), Id(vendor));
    // One string holds the five columns, so a single comparison covers them. The device type is 1
    // for this instrument, and the audio effect in the next test gets 2.
    EXPECT_EQ(Column("file_type || ' ' || scanner_version || ' ' || device_type || ' ' || device_arch || ' ' || "
                     "device_id",
                     synth),
              Code("plug") + " 8 1 16 " + entry.mDeviceId.ToStdString());
    EXPECT_EQ(Query("SELECT mv.value FROM metadata AS md JOIN metadata_values AS mv ON mv.id = md.value_id WHERE "
                    "md.file_id = " +
                    Id(synth) + " AND md.key = " + Code("DvVP")),
              "VST3::Vendor");
    EXPECT_EQ(Query("SELECT name FROM files WHERE parent_id = 0 ORDER BY name"), "<keywords>,<plugins>");

    const std::int32_t creator = mDatabase->FindKeywordFileId(TString(u"Creator"));
    const std::int32_t x = mDatabase->FindKeywordFileId(TString(u"Creator|X"));
    EXPECT_EQ(Column("file_type", creator) + " " + Column("file_type", x), Code("keyw") + " " + Code("keyw"));
    // The file is linked to the innermost keyword only. The parent keyword Creator exists as an
    // entry but has no assignment of its own.
    EXPECT_EQ(Query("SELECT file_id || ' ' || keyw_id FROM keywords"), Id(synth) + " " + Id(x));

    // The same plug-in again is the same entry with the same rows.
    const std::string counts = Count("files") + Count("metadata") + Count("keywords");
    EXPECT_EQ(mDatabase->AddOrUpdatePlugin(entry), synth);
    EXPECT_EQ(Count("files") + Count("metadata") + Count("keywords"), counts);
    EXPECT_EQ(mDatabase->FindKeywordFileId(TString(u"Creator|X")), x);
}

TEST_F(TResourceRecords, PluginsAreToldApartByTheirDeviceIdAndNeedNoCreator) {
    TPluginEntry plain = SSynth();
    plain.mCreator = TString();
    const std::int32_t first = mDatabase->AddOrUpdatePlugin(plain);
    EXPECT_EQ(Count("keywords"), "0");
    // Without a creator not even the top-level keyword folder may appear.
    EXPECT_EQ(Count("files WHERE name = '<keywords>'"), "0");

    TPluginEntry other = plain;
    // Name and folder path stay the same, so the device id alone must lead to a second entry under
    // the same parent.
    other.mDeviceId = TString(u"device:vst3:audiofx:fedcba98-7654-3210-0123-456789abcdef");
    const std::int32_t second = mDatabase->AddOrUpdatePlugin(other);
    EXPECT_NE(second, first);
    EXPECT_EQ(Column("parent_id", second), Column("parent_id", first));
    EXPECT_EQ(Column("device_type", second), "2");
}

TEST_F(TResourceRecords, APackAddedTwiceIsOneEntryWithItsMetadataReplaced) {
    TPackRecord pack;
    pack.mName = TString(u"Grand Piano");
    pack.mPackUniqueId = TString(u"www.example.com:piano");
    pack.mPackVersion = TString(u"1.0");
    pack.mFileType = static_cast<std::int32_t>(AFileTypes::MakeTypeId("vpak"));
    pack.mDownloadSize = 10;
    pack.mInstallationSize = 20;
    pack.mSourceVendor = TString(u"Vendor");
    pack.mDownloadUrl = TUrl(TString(u"https://example.com/piano.zip"));
    const std::int32_t id = mDatabase->AddOrUpdatePack(pack);
    ASSERT_GT(id, 0);
    // String values are joined from metadata_values, while integer values sit in value_id itself.
    // The type check belongs to the join condition: there it keeps integer rows in the result, and
    // it stops a number such as 10 from picking up the text that happens to have id 10.
    const std::string values = "SELECT md.key || '=' || coalesce(mv.value, md.value_id) FROM metadata AS md LEFT JOIN "
                               "metadata_values AS mv ON mv.id = md.value_id AND metadatakeytype(md.key) = 'string' "
                               "WHERE md.file_id = " +
                               Id(id) + " ORDER BY md.key";
    // The keys sort by their character codes, capitals first, so PaIS comes before PaId: S is 0x53
    // and d is 0x64. The pack's name is stored under two keys, PaNm and PaSr.
    EXPECT_EQ(Query(values), Code("PaDS") + "=10," + Code("PaDU") + "=https://example.com/piano.zip," + Code("PaIS") +
                                 "=20," + Code("PaId") + "=www.example.com:piano," + Code("PaNm") + "=Grand Piano," +
                                 Code("PaSr") + "=Grand Piano," + Code("PaVn") + "=Vendor," + Code("PaVr") + "=1.0");
    // The name appears once in the search text although two keys hold it.
    EXPECT_EQ(TagsText(id), " Grand Piano Vendor");

    pack.mPackVersion = TString(u"2.0");
    // Clearing the vendor and the address must remove their rows. The key list below therefore
    // lacks PaVn and PaDU, with no old or empty values left behind.
    pack.mSourceVendor = TString();
    pack.mDownloadUrl = TUrl();
    EXPECT_EQ(mDatabase->AddOrUpdatePack(pack), id);
    EXPECT_EQ(Count("files WHERE parent_id = (SELECT file_id FROM files WHERE name = '<packs>')"), "1");
    EXPECT_EQ(Query("SELECT md.key FROM metadata AS md WHERE md.file_id = " + Id(id) + " ORDER BY md.key"),
              Code("PaDS") + "," + Code("PaIS") + "," + Code("PaId") + "," + Code("PaNm") + "," + Code("PaSr") + "," +
                  Code("PaVr"));
    EXPECT_EQ(mDatabase->ReadMetadata(id, false)->stringValue(ol::keyId("PaVr"), ""), "2.0");

    // Another type under the same name is another pack.
    pack.mFileType = static_cast<std::int32_t>(AFileTypes::MakeTypeId("upck"));
    EXPECT_NE(mDatabase->AddOrUpdatePack(pack), id);
}

TEST_F(TResourceRecords, KeywordAssignmentsAndUserKeywords) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("a.wav", "a"), std::nullopt);
    struct Case {
        std::int32_t fileId;
        const char16_t *path;
        bool assigned;
    };
    // An empty keyword path and file id 0 must both be refused. The query after the loop then
    // finds just the one assignment from the first case.
    for (const Case &c : {Case{file, u"Mood|Dark", true}, Case{file, u"", false}, Case{0, u"Mood", false}}) {
        const std::int32_t keyword = mDatabase->AssignKeywordToFile(c.fileId, TString(c.path));
        EXPECT_EQ(keyword > 0, c.assigned) << TString(c.path).ToStdString();
    }
    EXPECT_EQ(Query("SELECT keyw_id FROM keywords"), Id(mDatabase->FindKeywordFileId(TString(u"Mood|Dark"))));

    // Both keywords already have entries, so the answer is false. Mood|Light has none yet and
    // gives true. Each call replaces the earlier list, which is why one row remains after the
    // second.
    EXPECT_FALSE(mDatabase->SetUserKeywords({TString(u"Mood|Dark"), TString(u"Mood")}));
    EXPECT_EQ(Count("userkeywords"), "2");
    EXPECT_TRUE(mDatabase->SetUserKeywords({TString(u"Mood|Light")}));
    EXPECT_EQ(Query("SELECT file_id FROM userkeywords"), Id(mDatabase->FindKeywordFileId(TString(u"Mood|Light"))));
    EXPECT_FALSE(mDatabase->SetUserKeywords({}));
    EXPECT_EQ(Count("userkeywords"), "0");
    // A text that is no keyword path protects nothing and creates nothing.
    const std::string files = Count("files");
    EXPECT_FALSE(mDatabase->SetUserKeywords({TString(u"|"), TString(u"a||b")}));
    EXPECT_EQ(mDatabase->AssignKeywordToFile(file, TString(u"Mood|")), 0);
    // The counts are joined as text again: "0" for the user keywords, followed by the unchanged
    // number of files.
    EXPECT_EQ(Count("userkeywords") + Count("files"), "0" + files);
}

} // namespace
