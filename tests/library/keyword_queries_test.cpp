/*
 * Checks keyword lookup by path, by entry id and by use against a real library database. Keywords
 * are themselves rows of the files table below a "<keywords>" entry, so the fixture notes the ids
 * of a two-level keyword and that root, and the tests compare answers with them. Visibility is set
 * with plain SQL where a test depends on it.
 */
#include "library/keyword_queries.h"

#include "library/TFileDatabase.h"
#include "record_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

namespace ol = zorvant::oxil_library;

class TKeywordQueries : public TRecordsTest {
protected:
    void SetUp() override {
        TRecordsTest::SetUp();
        // Adding the nested path also makes its parent; without that, the lookup of "Genre" on the
        // next line would have no entry to find.
        mTechno = mDatabase->AddKeyword(TString(u"Genre|Techno"));
        mGenre = mDatabase->FindKeywordFileId(TString(u"Genre"));
        mRoot = std::stoi(Query("SELECT file_id FROM files WHERE name = '<keywords>'"));
    }
    // Fails the calling test on an error, so a case that expects one has to call KeywordForFileId
    // itself.
    ol::Keyword Keyword(std::int32_t id) {
        std::error_code error;
        const ol::Keyword keyword = mDatabase->KeywordForFileId(id, error);
        EXPECT_FALSE(error) << error.message();
        return keyword;
    }

    std::int32_t mTechno = 0;
    std::int32_t mGenre = 0;
    std::int32_t mRoot = 0;
};

TEST_F(TKeywordQueries, FindKeywordFileIdTrimsEveryLevel) {
    // An empty level in the middle is not skipped, so "Genre||Techno" finds nothing, while the
    // empty path answers the root entry.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {" Genre | Techno ", mTechno}, {"Genre|Techno", mTechno}, {"\tGenre\r\n", mGenre},
        {"Genre||Techno", 0},          {"Genre|House", 0},        {"", mRoot},
    };
    zorvant::testing::LogCapture log;
    for (const auto &[path, id] : cases) {
        std::error_code error;
        EXPECT_EQ(ol::findKeywordFileId(*mDatabase->GetDatabase(), path, error), id) << path;
        EXPECT_FALSE(error) << path;
    }
    // A path that is not found is an ordinary answer of 0: it sets no error and logs nothing.
    EXPECT_EQ(log.lines(), "");
}

TEST_F(TKeywordQueries, KeywordForFileIdAnswersKeywordEntriesOnly) {
    const std::int32_t file = mDatabase->AddOrUpdateFile(WriteFile("lib/a.wav", "a"), std::nullopt);
    EXPECT_EQ(Keyword(mTechno), ol::Keyword(mTechno, "Genre|Techno"));
    EXPECT_EQ(Keyword(mGenre), ol::Keyword(mGenre, "Genre"));
    EXPECT_EQ(Keyword(file), ol::Keyword());
    EXPECT_EQ(Keyword(0), ol::Keyword());

    // This database is never opened, so the same empty keyword now comes with an error, which
    // tells it apart from an id that is no keyword.
    TPtr<TFileDatabase> closed(new TFileDatabase(KDbOptionMayCreate));
    std::error_code error;
    EXPECT_EQ(closed->KeywordForFileId(mTechno, error), ol::Keyword());
    EXPECT_TRUE(error);
}

TEST_F(TKeywordQueries, UsedKeywordsAreThoseOfVisibleEntriesInPlaces) {
    const std::int32_t visible = mDatabase->AddOrUpdateFile(WriteFile("lib/a.wav", "a"), std::nullopt);
    const std::int32_t hidden = mDatabase->AddOrUpdateFile(WriteFile("lib/b.wav", "b"), std::nullopt);
    const std::int32_t elsewhere = mDatabase->AddOrUpdateFile(WriteFile("other/c.wav", "c"), std::nullopt);
    ASSERT_GT(mDatabase->AssignKeywordToFile(visible, TString(u"Genre|Techno")), 0);
    ASSERT_GT(mDatabase->AssignKeywordToFile(hidden, TString(u"Style")), 0);
    ASSERT_GT(mDatabase->AssignKeywordToFile(elsewhere, TString(u"Mood|Dark")), 0);
    mDatabase->AddKeyword(TString(u"Unused"));
    // Only "lib" becomes a place, so "other/c.wav" stays outside even though it is made visible
    // below.
    mDatabase->SetLibraryFolders({{mDatabase->FindFileIdByPath(Mem("lib")), 1, TString(u"Lib")}});
    Execute("UPDATE files SET flags = 3 WHERE file_id IN (" + Id(visible) + ", " + Id(elsewhere) + ")");
    Execute("UPDATE files SET flags = 0 WHERE file_id = " + Id(hidden));

    std::error_code error;
    std::vector<ol::Keyword> used = ol::queryUsedKeywords(*mDatabase->GetDatabase(), error);
    EXPECT_FALSE(error);
    std::sort(used.begin(), used.end(), [](const ol::Keyword &a, const ol::Keyword &b) { return a.mPath < b.mPath; });
    // "Genre" was never assigned to a file; it counts as the parent of the used "Genre|Techno".
    // "Style" drops out as hidden, "Mood|Dark" as outside a place and "Unused" as unassigned.
    EXPECT_EQ(used, (std::vector<ol::Keyword>{{mGenre, "Genre"}, {mTechno, "Genre|Techno"}}));

    // A visible place itself counts too.
    const std::int32_t place = mDatabase->FindFileIdByPath(Mem("lib"));
    ASSERT_GT(mDatabase->AssignKeywordToFile(place, TString(u"Place")), 0);
    Execute("UPDATE files SET flags = 3 WHERE file_id = " + Id(place));
    used = ol::queryUsedKeywords(*mDatabase->GetDatabase(), error);
    EXPECT_EQ(used.size(), 3u);
}

} // namespace
