/*
 * Checks the full-text tokenizer that lets a search find parts of a device or preset name. The
 * first tests drive the module by hand through its function table, in the order SQLite uses:
 * create, open, next until it stops, close, destroy. The last one runs MATCH queries on a real
 * library database, which shows that the search table is built with this tokenizer.
 */
#include "library/ZorvantTokenizer.h"

#include "library/TFileDatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// The module laid out as SQLite's FTS3 tokenizer interface version 0.
struct Module {
    int version;
    // The module arrives as an untyped pointer, so the order and signatures of these entries must
    // match SQLite's table exactly. A mismatch would compile and call the wrong function.
    int (*xCreate)(int, const char *const *, void **);
    int (*xDestroy)(void *);
    int (*xOpen)(void *, const char *, int, void **);
    int (*xClose)(void *);
    int (*xNext)(void *, const char **, int *, int *, int *, int *);
};

struct Token {
    std::string text;
    // Start and end are byte offsets into the input, with end one past the last byte. They
    // describe the source text, not the token: "gC" is made from "G#".
    int start;
    int end;
    int position;
    bool operator==(const Token &) const = default;
};

std::vector<Token> Tokens(const char *input, int bytes) {
    const auto *module = static_cast<const Module *>(SZorvantTokenizerModule());
    void *tokenizer = nullptr;
    EXPECT_EQ(module->xCreate(0, nullptr, &tokenizer), SQLITE_OK);
    void *cursor = nullptr;
    EXPECT_EQ(module->xOpen(tokenizer, input, bytes, &cursor), SQLITE_OK);
    std::vector<Token> tokens;
    const char *token = nullptr;
    int count = 0, start = 0, end = 0, position = 0;
    // The token comes with a length and need not end in a zero byte, so it is copied with its
    // count. The copy is also needed because the buffer may be reused by the next call.
    while (module->xNext(cursor, &token, &count, &start, &end, &position) == SQLITE_OK)
        tokens.push_back({std::string(token, count), start, end, position});
    // The cursor works on the tokenizer, so it is closed first.
    module->xClose(cursor);
    module->xDestroy(tokenizer);
    return tokens;
}

std::vector<std::string> Texts(const char *input) {
    std::vector<std::string> texts;
    // -1 tells the module to find the end of the text itself.
    for (const Token &token : Tokens(input, -1))
        texts.push_back(token.text);
    return texts;
}

TEST(ZorvantTokenizer, SplitsNamesIntoWordsAndSubWords) {
    struct Case {
        const char *input;
        std::vector<std::string> expected;
    };
    // A word that splits gives each part followed by the rest of the word from that part on:
    // "FooBarBaz" yields "foo", "foobarbaz", "bar", "barbaz", "baz", so a prefix search can start
    // at any part. The single digit in "A1B" and "mp3file" makes no cut, while "808" and "123" do.
    // '#' becomes a capital C, which cannot clash with a letter because ASCII letters are lowered;
    // the accented capital keeps its case.
    const Case cases[] = {
        {"", {}},
        {" -_. ", {}},
        {"hello world", {"hello", "world"}},
        {"FooBarBaz", {"foo", "foobarbaz", "bar", "barbaz", "baz"}},
        {"TR808Kit", {"tr", "tr808kit", "808", "808kit", "kit"}},
        {"Track_01", {"track", "01"}},
        {"A1B", {"a1b"}},
        {"abc123def", {"abc", "abc123def", "123", "123def", "def"}},
        {"mp3file", {"mp3file"}},
        {"fooBAR", {"foobar"}},
        {"G#", {"g", "gC", "C"}},
        {"\xC3\x89"
         "clair",
         {"\xC3\x89"
          "clair"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Texts(c.input), c.expected) << c.input;
}

TEST(ZorvantTokenizer, ReportsOffsetsAndPositions) {
    EXPECT_EQ(Tokens("hello world", 11), (std::vector<Token>{{"hello", 0, 5, 0}, {"world", 6, 11, 1}}));
    // Overlapping tokens still get positions of their own: "foobar" spans both parts but takes 1,
    // which moves "bar" to 2.
    EXPECT_EQ(Tokens("FooBar", 6), (std::vector<Token>{{"foo", 0, 3, 0}, {"foobar", 0, 6, 1}, {"bar", 3, 6, 2}}));
    EXPECT_EQ(Tokens("Track_01", 8)[1], (Token{"01", 6, 8, 1}));
    // A byte count is honoured; a negative one stops at the first zero byte.
    EXPECT_EQ(Tokens("abc def", 3).size(), 1u);
    // The literal holds a zero byte after "abc", so only the first word is seen.
    EXPECT_EQ(Tokens("abc\0def", -1).size(), 1u);
    EXPECT_TRUE(Tokens(nullptr, 5).empty());
}

TEST(ZorvantTokenizer, WorksInMatchQueriesOnTheLibrary) {
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
    database->OpenInMemory();
    database->Execute(
        "INSERT INTO search_aggregation (rowid, sys, tags) VALUES (1, 'TR808Kit', ''), (2, 'FooBar Lead', "
        "''), (3, 'Track_01', 'Drums')");
    // Returns the matching row ids as one text, ordered by the inner query so that the result is
    // stable. The aggregate gives a row even without a match, and the text then stays empty.
    auto match = [&](const char *pattern) {
        TDbStatementRef query =
            database->GetConnection()->CreateStatement("SELECT group_concat(rowid) FROM (SELECT rowid FROM "
                                                       "search_aggregation WHERE sys MATCH :pattern ORDER BY rowid)");
        query->BindText(":pattern", std::string(pattern));
        std::string rows;
        if (query->Next())
            query->GetColumnText(0, rows);
        return rows;
    };
    EXPECT_EQ(match("808"), "1");
    EXPECT_EQ(match("kit"), "1");
    EXPECT_EQ(match("bar"), "2");
    EXPECT_EQ(match("le*"), "2");
    EXPECT_EQ(match("01"), "3");
    // "Drums" stands in the tags column, and the query matches only sys.
    EXPECT_EQ(match("drums"), "");
    // Row 1 matches by "tr" and row 3 by "track", so the prefix finds whole words and parts alike.
    EXPECT_EQ(match("tr*"), "1,3");
}

} // namespace
