#include "diagnostics/outside_text.h"

#include "shared/base/TString.h"

#include <spdlog/logger.h>

#include <gtest/gtest.h>

using namespace zorvant::logging;

namespace {

// A line bound to a logger without sinks: active, so its text can be inspected.
LogLine activeLine() { return LogLine(std::make_shared<spdlog::logger>("unregistered"), kSpdlogInfo); }

} // namespace

TEST(OutsideText, ControlCharactersAreWrittenAsEscapes) {
    const struct {
        std::string mText;
        std::string mWritten;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\nerror: forged", "a&x0Aerror: forged"},
        {std::string("nul\0end", 7), "nul&x00end"},
        {"\x1b[2J\x07\r\t", "&x1B[2J&x07&x0D&x09"},
        {"del\x7f", "del&x7F"},
        // C1 controls by their code point; the letters around them stay as they are.
        {"\xC2\x9B"
         "31m \xC2\x85 \xC2\xA0 \xC3\xA9",
         "&x9B31m &x85 \xC2\xA0 \xC3\xA9"},
        // The escape character and the quote are marked, so that the escapes read back unambiguously.
        {"Drums & \"Bass\" &x0A", "Drums && &\"Bass&\" &&x0A"},
        // A lone first byte at the end is kept.
        {"end\xC2", "end\xC2"},
        // A byte 0x80 to 0x9F outside a well-formed character is the 8-bit C1 control it is read as
        // (0x9B an 8-bit CSI); inside one it is kept with the character.
        {"\x9B"
         "31m \x85|\xC3\xA9\x9B",
         "&x9B31m &x85|\xC3\xA9&x9B"},
        {"\xE2\x82\xAC \xC4\x99 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
         "\xE2\x82\xAC \xC4\x99 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
        // Overlong forms, a surrogate, a sequence cut short and one above U+10FFFF are no characters: their
        // bytes 0x80 to 0x9F are escaped, the others kept.
        {"\xC1\x9B \xE0\x82\x9B \xED\xA0\x80 \xF0\x9F\x98 \xF4\x90\x80\x80 \xFF\x9B",
         "\xC1&x9B \xE0&x82&x9B \xED\xA0&x80 \xF0&x9F&x98 \xF4&x90&x80&x80 \xFF&x9B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escapeOutsideText(c.mText), c.mWritten) << c.mText;
}

// What reorders or breaks the line a terminal shows: the bidirectional embeddings, overrides and
// isolates and the two separators, by their four-digit code point; their neighbours stay as they are.
TEST(OutsideText, BidirectionalControlsAndSeparatorsAreWrittenAsEscapes) {
    const struct {
        std::string mText;
        std::string mWritten;
    } cases[] = {
        {"evil\u202Eexe.so", "evil&u202Eexe.so"},
        {"\u202A\u202B\u202C\u202D", "&u202A&u202B&u202C&u202D"},
        {"\u2066a\u2067b\u2068c\u2069", "&u2066a&u2067b&u2068c&u2069"},
        {"one\u2028two\u2029three", "one&u2028two&u2029three"},
        // Just outside the ranges: the left-to-right mark, the narrow no-break space, the word joiner
        // and U+206A.
        {"\u200E \u202F \u2060 \u206A \u2027", "\u200E \u202F \u2060 \u206A \u2027"},
        // A sequence cut short at the end (its byte 0x80 belongs to no character), and one whose first
        // byte is followed by other bytes.
        {"end\xE2\x80", "end\xE2&x80"},
        {"\xE2\xAE\x80\u20AC", "\xE2\xAE\x80\u20AC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escapeOutsideText(c.mText), c.mWritten) << c.mText;
}

TEST(OutsideText, LinesTakeTheEscapedFormOfEveryKindOfText) {
    LogLine line = activeLine();
    const std::string utf8 = "a\nb";
    line << "[" << outsideText(utf8) << "|" << outsideText(TString(u"c\rd")) << "|"
         << outsideText(std::u16string_view(u"e\x1b")) << "|" << outsideText(std::string_view("f\x07")) << "|"
         << outsideText(static_cast<const char *>(nullptr)) << "|" << outsideText(TString(u"g\u202Eh\u2029")) << "]";
    EXPECT_EQ(line.text(), "[a&x0Ab|c&x0Dd|e&x1B|f&x07|(null)|g&u202Eh&u2029]");
}

TEST(OutsideText, AnInactiveLineEscapesNothing) {
    LogLine line(nullptr, kSpdlogInfo);
    line << outsideText("a\nb");
    EXPECT_EQ(line.text(), "");
}
