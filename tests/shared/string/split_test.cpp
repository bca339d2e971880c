/*
 * Checks how a text is cut at a separator of any length, and that the pieces refer to the caller's
 * text.
 */
#include "shared/string/split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(split, KeepsEmptyPiecesAndGivesNoneForAnEmptyText) {
    struct Case {
        const char *text;
        const char *separator;
        std::vector<std::string> pieces;
    };
    // An empty text gives no piece with a real separator but one empty piece with an empty
    // separator, which never cuts.
    const std::vector<Case> cases = {
        {"a::b", "::", {"a", "b"}}, {"a::", "::", {"a", ""}},           {"", "::", {}},       {"::", "::", {"", ""}},
        {"a:b", "::", {"a:b"}},     {"a,,b,", ",", {"a", "", "b", ""}}, {"abc", "", {"abc"}}, {"", "", {""}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> pieces;
        for (const std::string_view piece : zorvant::string::split(c.text, c.separator))
            pieces.emplace_back(piece);
        EXPECT_EQ(pieces, c.pieces) << '"' << c.text << "\" at \"" << c.separator << '"';
    }
}

TEST(split, PiecesAreViewsIntoTheInput) {
    const std::string text = "key=value";
    const auto pieces = zorvant::string::split(text, "=");
    ASSERT_EQ(pieces.size(), 2u);
    // The value starts at offset 4, behind "key=". Equal addresses prove that nothing was copied,
    // so the text must outlive its pieces.
    EXPECT_EQ(pieces[1].data(), text.data() + 4);
}
