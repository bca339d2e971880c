/*
 * Checks the JSON layer in both directions: building and printing documents, parsing them strictly
 * or with a nesting bound, and reading members into bound variables. Most tests start from a small
 * literal and compare exact text or the variables afterwards. The targets often begin with a
 * marker value, so that a failed read which still wrote to them would be noticed.
 */
#include "shared/base/NJson.h"

#include "shared/base/TStringPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A parse failure is recorded together with the text but does not stop the calling test. An ASSERT
// could not be used here, because it returns without a value.
NJson::TDocument SParsed(const char *text) {
    NJson::TDocument document;
    EXPECT_TRUE(NJson::ParseStdString(text, document)) << text;
    return document;
}

} // namespace

TEST(NJson, BuilderWritesMembersInCallOrderCompactly) {
    NJson::TDocument document;
    document.SetObject();
    // The document has to be an object before members are added; each call returns the builder, so
    // the chain order is the output order.
    NJson::TObjectBuilder(document).AddInt("total", 3).AddInt("current", 1);
    EXPECT_EQ(NJson::ToStdString(document, false), R"({"total":3,"current":1})");
    EXPECT_EQ(NJson::ToString(document, false), R"({"total":3,"current":1})");
}

TEST(NJson, BuilderCopiesNamesAndStrings) {
    NJson::TDocument document;
    document.SetObject();
    {
        // These sources end with the inner block, before the document is printed, so the output is
        // right only if the builder took copies.
        std::string name = "name";
        TString value(u"Grüße \"quoted\"");
        NJson::TObjectBuilder builder(document);
        builder.AddString(name.c_str(), value).AddString("kind", "fx").AddBool("ok", true).AddBool("ok", false);
        // Overwriting the name while the document is alive would show XXXX in the output if only
        // the pointer had been kept.
        name = "XXXX";
    }
    // The literal is split after \x9F because the following e is a hex digit and would otherwise
    // be read as part of the escape. The second "ok" is appended as a further member and does not
    // replace the first.
    EXPECT_EQ(NJson::ToStdString(document, false), "{\"name\":\"Gr\xC3\xBC\xC3\x9F"
                                                   "e \\\"quoted\\\"\",\"kind\":\"fx\",\"ok\":true,\"ok\":false}");
    // The G stands at index 9, after the brace, the quoted name of six characters, the colon and
    // the opening quote.
    EXPECT_EQ(NJson::ToString(document, false).Find(TString(u"Grüße")), 9);
}

TEST(NJson, PrettyOutputIndentsFourBlanksPerLevel) {
    NJson::TDocument document = SParsed(R"({"a":1,"b":{"c":[true]}})");
    EXPECT_EQ(NJson::ToStdString(document, true), "{\n"
                                                  "    \"a\": 1,\n"
                                                  "    \"b\": {\n"
                                                  "        \"c\": [\n"
                                                  "            true\n"
                                                  "        ]\n"
                                                  "    }\n"
                                                  "}");
}

TEST(NJson, ParsingIsStrict) {
    struct Case {
        const char *text;
        bool parses;
    };
    const std::vector<Case> cases = {
        {"{}", true},       {"  {\"a\":1}\r\n", true}, {"\t[1, 2]\n", true},  {"{} x", false}, {"{}{}", false},
        {"/*c*/{}", false}, {"{} // c", false},        {"{\"a\":1,}", false}, {"NaN", false},  {"", false},
    };
    // The same texts go through both entry points, so the UTF-8 and the TString parser must agree
    // on what they accept: blanks around the value, but no comments, trailing commas or second
    // values.
    for (const Case &c : cases) {
        NJson::TDocument document;
        EXPECT_EQ(NJson::ParseStdString(c.text, document), c.parses) << c.text;
        EXPECT_EQ(NJson::ParseString(TString(c.text), document), c.parses) << c.text;
    }
    NJson::TDocument document;
    ASSERT_TRUE(NJson::ParseString(TString(u"{\"name\":\"Grüße\"}"), document));
    EXPECT_EQ(TString::FromUtf8(document["name"].GetString()), TString(u"Grüße"));
}

TEST(NJson, MapSpecReadsBoundMembersAndSkipsOthers) {
    const NJson::TDocument document = SParsed(R"({"type":"table","extra":5})");
    TString type("unset");
    NJson::TMapSpec spec;
    spec.AddMapping("type", &type);
    EXPECT_TRUE(spec.Read(document));
    EXPECT_EQ(type, "table");

    // Starts as true, so that a mismatch which stored false or a default would be caught below.
    bool flag = true;
    NJson::TMapSpec wrongType;
    wrongType.AddMapping("type", &flag);
    EXPECT_FALSE(wrongType.Read(document));
    EXPECT_TRUE(flag);
}

TEST(NJson, MapSpecStopsAtTheFirstFailingMember) {
    // The number under "second" cannot be read into a TString. Bindings and members have the same
    // order here, so this test does not tell which of the two drives the reading.
    const NJson::TDocument document = SParsed(R"({"first":"one","second":2,"third":"three"})");
    TString first;
    TString second("kept");
    TString third("kept");
    NJson::TMapSpec spec;
    spec.AddMapping("first", &first);
    spec.AddMapping("second", &second);
    spec.AddMapping("third", &third);
    EXPECT_FALSE(spec.Read(document));
    // Nothing is rolled back: what was read before the failure stays in its target, so after a
    // false result the targets may be partly filled.
    EXPECT_EQ(first, "one");
    EXPECT_EQ(second, "kept");
    EXPECT_EQ(third, "kept");
}

TEST(NJson, MapSpecKeepsTheFirstBindingOfAName) {
    const NJson::TDocument document = SParsed(R"({"name":"value"})");
    TString first;
    TString second;
    NJson::TMapSpec spec;
    spec.AddMapping("name", &first);
    // A second binding for the same name is ignored without an error, and its target keeps its
    // value.
    spec.AddMapping("name", &second);
    EXPECT_TRUE(spec.Read(document));
    EXPECT_EQ(first, "value");
    EXPECT_EQ(second, "");
}

TEST(NJson, MapSpecTakesReadersOfOtherTypes) {
    const NJson::TDocument document = SParsed(R"({"version":1218,"names":["a",7,"b"],"live":false})");
    int version = 0;
    std::vector<TString> names;
    bool live = true;
    NJson::TMapSpec spec;
    // A custom reader follows the same contract as the built-in ones: it checks the type first and
    // returns false before touching the target.
    spec.AddMapping("version", &version, [](const NJson::TValue &value, int &target) {
        if (!value.IsInt())
            return false;
        target = value.GetInt();
        return true;
    });
    spec.AddMapping("names", &names);
    spec.AddMapping("live", &live);
    EXPECT_TRUE(spec.Read(document));
    EXPECT_EQ(version, 1218);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "a");
    // The 7 is not a string, yet the array read succeeds and leaves an empty text in its place, so
    // later elements keep their index.
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], "b");
    EXPECT_FALSE(live);
}

TEST(NJson, ReadersLeaveTheTargetOnATypeMismatch) {
    const NJson::TDocument document = SParsed(R"({"n":1,"s":"x\u0000y"})");
    std::vector<TString> names = {TString("keep")};
    // A value that is no array at all fails, unlike a wrong element inside one, and the old
    // contents are kept.
    EXPECT_FALSE(NJson::SReadStringArray(document["n"], names));
    EXPECT_EQ(names.size(), 1u);
    TString text("keep");
    EXPECT_FALSE(NJson::SReadString(document["n"], text));
    EXPECT_EQ(text, "keep");
    // The decoded text ends at the first 0 byte.
    EXPECT_TRUE(NJson::SReadString(document["s"], text));
    EXPECT_EQ(text, "x");
}

// Text from outside: a nesting bound instead of the parser's recursion, and well-formed UTF-8 only.
TEST(NJson, BoundedParsingLimitsNestingAndChecksTheEncoding) {
    struct Case {
        std::string text;
        bool parses;
    };
    // For example, nested(3) gives [[[]]], which just fits the bound of 3 used below. Objects
    // count as levels too: {"a": {"b": [1]}} has three, and an object inside the array makes a
    // fourth.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::vector<Case> cases = {
        {"{}", true},
        {nested(3), true},
        {nested(4), false},
        {R"({"a": {"b": [1]}})", true},
        {R"({"a": {"b": [{}]}})", false},
        {"[\"\xC3\xBC\"]", true},
        {"[\"\xFF\"]", false},
        {"[\"\xC3\"]", false},
        {"{} x", false},
        {"", false},
        // Far deeper than any stack would take recursively.
        {nested(1000000), false},
    };
    for (const Case &c : cases) {
        NJson::TDocument document;
        // Giving the document a value first shows that a failed parse resets it to null and does
        // not merely leave it alone.
        document.SetObject();
        EXPECT_EQ(NJson::ParseBoundedStdString(c.text, document, 3), c.parses) << c.text.substr(0, 40);
        EXPECT_EQ(document.IsNull(), !c.parses) << c.text.substr(0, 40);
    }
    NJson::TDocument document;
    // The object and the array inside it use up the bound of 2 exactly.
    ASSERT_TRUE(NJson::ParseBoundedString(TString(u"{\"name\":[\"Grüße\"]}"), document, 2));
    EXPECT_EQ(TString::FromUtf8(document["name"][0].GetString()), TString(u"Grüße"));
}
