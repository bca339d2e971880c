/*
 * Follows entries of the file tree from insertion through update to lookup, reading the stored
 * columns back with SQL. Adding a path creates the folders above it, and each new entry takes
 * flags and place from its parent, so parents have to be prepared before their children are added.
 * Passing a known id to InsertFile updates that entry, which the flag tests use to set visibility
 * directly. The remaining tests cover scanner versions, child and sibling queries and the levels
 * made for keywords.
 */
#include "record_test_support.h"

#include "library/metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ol = zorvant::oxil_library;

using TFileTreeRecords = TRecordsTest;

TEST_F(TFileTreeRecords, AFileWithoutMetadataGetsItsRootFolderAndSearchRow) {
    // One call makes three entries: the root, Samples and Kick.wav. The content is four bytes
    // long, which is the file_size of 4 expected below.
    const std::int32_t kick = mDatabase->AddOrUpdateFile(WriteFile("Samples/Kick.wav", "RIFF"), std::nullopt);
    ASSERT_GT(kick, 0);
    const std::int32_t samples = mDatabase->FindFileIdByPath(Mem("Samples"));
    const std::int32_t root = mDatabase->FindFileIdByPath(Mem(""));
    EXPECT_EQ(Count("files"), "3");
    EXPECT_EQ(Column("parent_id || ' ' || flags || ' ' || file_type || ' ' || place_id || ' ' || name", root),
              "0 3 " + Code("fldr") + " 0 //<mem>/");
    EXPECT_EQ(Column("parent_id || ' ' || file_type", samples), Id(root) + " " + Code("fldr"));
    EXPECT_EQ(
        Column("parent_id || ' ' || file_type || ' ' || file_kind || ' ' || file_size || ' ' || md_version", kick),
        Id(samples) + " " + Code("wav-") + " 4 4 11");
    EXPECT_EQ(SysText(kick), "Kick.wav Wave");
    EXPECT_EQ(TagsText(kick), "");
    // Kick.wav has two ancestors, Samples has one and the root has none, which makes three rows.
    EXPECT_EQ(Count("ancestors"), "3");
    EXPECT_EQ(Count("ancestors WHERE file_id = " + Id(root)), "0");
    EXPECT_EQ(Query("SELECT ancestor_id FROM ancestors WHERE file_id = " + Id(kick) + " ORDER BY ancestor_id"),
              Id(root) + "," + Id(samples));
    EXPECT_EQ(Count("metadata"), "0");
}

TEST_F(TFileTreeRecords, ANewEntryTakesItsParentsFlagsWithoutOutdatedAndItsPlace) {
    const std::int32_t place = mDatabase->AddOrUpdateFile(MakeFolder("Place"), std::nullopt);
    const std::int32_t plain = mDatabase->AddOrUpdateFile(MakeFolder("Place/Plain"), std::nullopt);
    const std::int32_t other = mDatabase->AddOrUpdateFile(MakeFolder("Other"), std::nullopt);
    mDatabase->InsertLibraryFolder({place, 1, TString(u"Place")});
    // This covers the root as well. 131 is 128 + 3, and bit 128 must not pass to new entries, so
    // each case expects 3.
    Execute("UPDATE files SET flags = 131");
    // Plain now names a place other than the folder it lies in. This separates taking the parent's
    // stored place_id from searching upwards for the nearest place, which would give Place for
    // b.wav.
    Execute("UPDATE files SET place_id = " + Id(other) + " WHERE file_id = " + Id(plain));

    struct Case {
        const char *name;
        std::string expected; // flags and place_id
    };
    const std::vector<Case> cases = {
        {"Place/a.wav", "3 " + Id(place)},       // the parent is a place
        {"Place/Plain/b.wav", "3 " + Id(other)}, // the parent's place
        {"c.wav", "3 0"},                        // below the root
    };
    for (const Case &c : cases) {
        const std::int32_t id = mDatabase->AddOrUpdateFile(WriteFile(c.name, "x"), std::nullopt);
        EXPECT_EQ(Column("flags || ' ' || place_id", id), c.expected) << c.name;
    }
}

TEST_F(TFileTreeRecords, UpdatingWithFlagsHidesTheSubtreeOnlyWhenBothVisibilityBitsAreClear) {
    const std::int32_t folder = mDatabase->AddOrUpdateFile(MakeFolder("A"), std::nullopt);
    const std::int32_t sub = mDatabase->AddOrUpdateFile(MakeFolder("A/Sub"), std::nullopt);
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("A/Sub/x.wav", "x"), std::nullopt);
    const std::int32_t code = static_cast<std::int32_t>(AFileTypes::MakeTypeId("fldr"));
    // In SQL, & binds tighter than =, so this compares (flags & 3) with the digit appended by each
    // check.
    const std::string subtree = "files WHERE file_id IN (" + Id(sub) + ", " + Id(file) + ") AND flags & 3 = ";

    // One of the two visibility bits is still set, so only the folder changes and both entries
    // below keep 3.
    mDatabase->InsertFile(folder, 0, TString(u"A"), 0, 0, code, 1, std::nullopt);
    EXPECT_EQ(Column("flags & 3", folder), "1");
    EXPECT_EQ(Count(subtree + "3"), "2");

    // With both bits clear the folder is hidden, and the entries below lose both of theirs.
    mDatabase->InsertFile(folder, 0, TString(u"A"), 0, 0, code, 0, std::nullopt);
    EXPECT_EQ(Column("flags & 3", folder), "0");
    EXPECT_EQ(Count(subtree + "0"), "2");
}

TEST_F(TFileTreeRecords, AHiddenFromBrowsingMaskWithoutFlagsAppliesToTheStoredFlags) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("x.wav", "x"), std::nullopt);
    // 35 is 32 + 3: both visibility bits plus one unrelated bit that has to survive each update
    // below.
    Execute("UPDATE files SET flags = 35 WHERE file_id = " + Id(file));
    ol::Metadata hidden;
    hidden.setIntValue(ol::keyId("FoHC"), 1);
    const std::int32_t code = static_cast<std::int32_t>(AFileTypes::MakeTypeId("wav-"));

    // Given flags are masked as they are; none given: the stored ones are.
    mDatabase->InsertFile(file, 0, TString(u"x.wav"), 0, 1, code, std::nullopt, hidden);
    EXPECT_EQ(Column("flags", file), "34");
    // The given 3 is masked to 2 and replaces the visibility bits, while the stored 32 stays: 34
    // again.
    mDatabase->InsertFile(file, 0, TString(u"x.wav"), 0, 1, code, 3, hidden);
    EXPECT_EQ(Column("flags", file), "34");
    // Without metadata there is no mask, so the given 1 replaces the 2 and the result is 32 + 1 =
    // 33.
    mDatabase->InsertFile(file, 0, TString(u"x.wav"), 0, 1, code, 1, std::nullopt);
    EXPECT_EQ(Column("flags", file), "33");
}

TEST_F(TFileTreeRecords, ScannerVersionsOfNewAndUpdatedEntries) {
    ol::Metadata metadata;
    metadata.setStringValue(ol::keyId("titl"), "T");
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("x.wav", "x"), metadata);
    EXPECT_EQ(Column("scanner_version", file), "0");
    metadata.mMdVersion = 5;
    // The path is known already, so this updates the entry, and the version in the metadata is
    // stored.
    mDatabase->AddOrUpdateFile(Mem("x.wav"), metadata);
    EXPECT_EQ(Column("scanner_version", file), "5");
    // A negative version leaves the stored one alone, so 5 remains.
    metadata.mMdVersion = -1;
    mDatabase->AddOrUpdateFile(Mem("x.wav"), metadata);
    EXPECT_EQ(Column("scanner_version", file), "5");
}

TEST_F(TFileTreeRecords, ChildrenSiblingsAndTypeOfAnEntry) {
    const std::int32_t folder = mDatabase->AddOrUpdateFile(MakeFolder("F"), std::nullopt);
    const std::int32_t a = mDatabase->AddOrUpdateFile(WriteFile("F/a.wav", "a"), std::nullopt);
    const std::int32_t b = mDatabase->AddOrUpdateFile(WriteFile("F/b.wav", "b"), std::nullopt);
    const std::int32_t unknown = b + 100;

    // The vector starts with an element to show that CountChildren appends and does not clear what
    // the caller passes.
    std::vector<std::int32_t> ids{-1};
    EXPECT_EQ(mDatabase->CountChildren(folder, &ids), 2);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{-1, a, b}));
    EXPECT_EQ(mDatabase->CountChildren(folder), 2);
    EXPECT_EQ(mDatabase->CountChildren(a), 0);
    // An unknown id counts as having no children and adds nothing, so the vector keeps its three
    // elements.
    EXPECT_EQ(mDatabase->CountChildren(unknown, &ids), 0);
    EXPECT_EQ(ids.size(), 3u);

    std::vector<std::string> names;
    // The siblings include the entry that was asked for.
    for (const TFileData &row : mDatabase->GetSiblings(a))
        names.push_back(row.mName.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wav", "b.wav"}));
    EXPECT_TRUE(mDatabase->GetSiblings(unknown).empty());

    EXPECT_EQ(mDatabase->GetFileType(a), static_cast<std::int32_t>(AFileTypes::MakeTypeId("wav-")));
    // An unknown id gives the type "----" instead of an error.
    EXPECT_EQ(mDatabase->GetFileType(unknown), static_cast<std::int32_t>(AFileTypes::MakeTypeId("----")));
}

TEST_F(TFileTreeRecords, KeywordLocationsCreateKeywordLevels) {
    // Both levels are created, and the returned id is that of the last one, Dark. Mood becomes its
    // parent.
    const std::int32_t dark = mDatabase->AddKeyword(TString(u"Mood|Dark"));
    const std::int32_t mood = mDatabase->FindKeywordFileId(TString(u"Mood"));
    ASSERT_GT(mood, 0);
    EXPECT_EQ(mDatabase->FindKeywordFileId(TString(u"Mood|Dark")), dark);
    // Looking up a missing level answers 0 and relies on no entry ever having that id.
    EXPECT_EQ(mDatabase->FindKeywordFileId(TString(u"Mood|Light")), 0);
    EXPECT_EQ(Column("file_type", mood), Code("keyw"));
    EXPECT_EQ(Column("file_type || ' ' || parent_id", dark), Code("keyw") + " " + Id(mood));
    // The entry named <keywords> is a plain folder, while the levels themselves have the type
    // keyw.
    EXPECT_EQ(Query("SELECT file_type FROM files WHERE name = '<keywords>'"), Code("fldr"));
}

} // namespace
