/*
 * Feeds texts to the URI parser and checks which it accepts, how it divides them into parts, and
 * how errors are reported through an error code, a bool or an exception. The helpers parameters
 * and part turn a parsed uri into plain values that the tables can compare. Parts are views into
 * the text the uri holds, so copying and moving are tested separately, with the source destroyed.
 * Many table rows fix exact limits of this parser and not of URIs in general.
 */
#include "shared/string/uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace network {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Copies the pairs in query order and keeps repeated and empty keys, which a map would merge.
Params parameters(const uri &u) {
    Params out;
    for (auto it = u.query_begin(); it != u.query_end(); ++it) {
        out.emplace_back(it->first, it->second);
    }
    return out;
}

std::optional<std::string> part(bool present, std::string_view value) {
    return present ? std::optional<std::string>(std::string(value)) : std::nullopt;
}

TEST(Uri, SplitsAllParts) {
    std::error_code error;
    const std::string text = "x://u@h:80/a?b=1&c;d#f";
    const uri u(text.data(), text.data() + text.size(), error);
    ASSERT_FALSE(error);
    EXPECT_EQ(u.scheme(), "x");
    EXPECT_EQ(u.user_info(), "u");
    EXPECT_EQ(u.host(), "h");
    EXPECT_EQ(u.port(), "80");
    EXPECT_EQ(u.path(), "/a");
    EXPECT_EQ(u.query(), "b=1&c;d");
    EXPECT_EQ(u.fragment(), "f");
    // Both '&' and ';' end a parameter, and a key without '=' gets an empty value, so "b=1&c;d"
    // yields three pairs.
    EXPECT_EQ(parameters(u), (Params{{"b", "1"}, {"c", ""}, {"d", ""}}));
}

TEST(Uri, ParsesOrRefuses) {
    // nullopt for an absent part; the query and user information are left out where not asked.
    struct Case {
        std::string text;
        bool valid;
        std::optional<std::string> scheme, host, port, path;
    };
    const std::nullopt_t none = std::nullopt;
    const std::vector<Case> cases = {
        {"  device:instr/x \t\n", true, "device", none, none, "instr/x"},
        {"", true, none, none, none, none},
        {" \t ", true, none, none, none, none},
        {"urn:", true, "urn", none, none, none},
        {"x://h:65534/", true, "x", "h", "65534", "/"},
        {"x://h:65535/", false, none, none, none, none},
        {"x://h:99999999999999999999/", false, none, none, none, none},
        {"x://u@h:65535", false, none, none, none, none},
        {"x://u@h:65534", true, "x", "h", "65534", ""},
        {"x://u@h:80?q", false, none, none, none, none},
        {"x://u@h:8a/", false, none, none, none, none},
        {"x://u@h:/p", true, "x", "h", "", "/p"},
        {"x://h:80?q", true, "x", "h", "80", ""},
        {"x://h:80#f", true, "x", "h", "80", ""},
        {"x://h:8a/", true, "x", "h", "8a", "/"},
        {"x://h:1:2/", true, "x", "h:1", "2", "/"},
        {"x://h", true, "x", "h", none, ""},
        {"x://[::1]:8/p", true, "x", "[::1]", "8", "/p"},
        {"x://u@[::1]/p", true, "x", "[::1]", none, "/p"},
        {"x://u@[::1]", true, "x", "[::1]", none, ""},
        {"x://@h", false, none, none, none, none},
        {"x://:80", false, none, none, none, none},
        {"x://u@:80", false, none, none, none, none},
        {"x://u@", false, none, none, none, none},
        {"a?b:c", false, none, none, none, none},
        {"a/b:c", true, none, none, none, "a/b:c"},
        {"file:///p", true, "file", "", none, "/p"},
        {"file://", false, none, none, none, none},
        {"1a:b", false, none, none, none, none},
        {":b", false, none, none, none, none},
        {"a+b-c.d:x", true, "a+b-c.d", none, none, "x"},
        {"a_b:x", false, none, none, none, none},
        {"x:/", true, "x", none, none, "/"},
        {"x:a b", false, none, none, none, none},
        {"x:%41%zz", false, none, none, none, none},
        {"x:%41/%7e", true, "x", none, none, "%41/%7e"},
        {"x:p?q#f#", false, none, none, none, none},
        {"x:p?q/?:@#f/?", true, "x", none, none, "p"},
        {"x:p?a<b", false, none, none, none, none},
    };
    for (const Case &c : cases) {
        uri u;
        // A wrong verdict ends the test, because the parts compared below mean something only
        // after a successful parse.
        ASSERT_EQ(u.initialize(c.text), c.valid) << c.text;
        // For refused texts the remaining columns are mere fillers; nothing is asserted about the
        // parts after a failure.
        if (!c.valid) {
            continue;
        }
        EXPECT_EQ(part(u.has_scheme(), u.scheme()), c.scheme) << c.text;
        EXPECT_EQ(part(u.has_host(), u.host()), c.host) << c.text;
        EXPECT_EQ(part(u.has_port(), u.port()), c.port) << c.text;
        EXPECT_EQ(part(u.has_path(), u.path()), c.path) << c.text;
    }
}

TEST(Uri, ConstructorReportsTheSyntaxError) {
    std::error_code error;
    const uri bad(std::string_view("x://h:65535/"), error);
    EXPECT_EQ(error.value(), 1);
    EXPECT_STREQ(error.category().name(), "uri_error");
    EXPECT_EQ(error.message(), "Unable to parse URI string.");
    // Reuses the error code that still holds 1, so this also shows that a successful parse clears
    // it.
    const uri good(std::string_view("x://h/"), error);
    EXPECT_FALSE(error);
}

TEST(Uri, CategoryMessages) {
    const std::error_category &category = uri_category();
    // Error codes compare their categories by address, so each call must return the same object.
    EXPECT_EQ(&category, &uri_category());
    EXPECT_EQ(category.message(10), "Percent decoding: Not enough input.");
    EXPECT_EQ(category.message(11), "Percent decoding: Non-hex input.");
    EXPECT_EQ(category.message(12), "Percent decoding: Conversion failed.");
    // Value 2 has no message of its own and gets the general text.
    EXPECT_EQ(category.message(2), "Unknown URI error.");
}

TEST(Uri, CopiesAndMovesPointIntoTheirOwnText) {
    auto original = std::make_unique<uri>();
    ASSERT_TRUE(original->initialize("device://host/path?k=v#frag"));
    const uri copy = *original;
    // Destroys the source before the copy is read: parts still pointing into the original's text
    // would dangle here.
    original.reset();
    EXPECT_EQ(copy.host(), "host");
    EXPECT_EQ(copy.path(), "/path");
    EXPECT_EQ(copy.fragment(), "frag");
    uri moved = std::move(const_cast<uri &>(copy));
    EXPECT_EQ(moved.query(), "k=v");
    EXPECT_EQ(parameters(moved), (Params{{"k", "v"}}));
}

TEST(Uri, QueryParameters) {
    struct Case {
        std::string text;
        Params expected;
    };
    // Nothing after '?' or after a final '&' makes no parameter, but the gap in "&&" makes an
    // empty pair. Only the first '=' splits, so "a=b=c" is the key a with the value "b=c".
    const std::vector<Case> cases = {
        {"x:p", {}},
        {"x:p?", {}},
        {"x:p?a=1&", {{"a", "1"}}},
        {"x:p?a=1&&b=2", {{"a", "1"}, {"", ""}, {"b", "2"}}},
        {"x:p?a=b=c;d", {{"a", "b=c"}, {"d", ""}}},
        {"x:p?=v", {{"", "v"}}},
    };
    for (const Case &c : cases) {
        uri u;
        ASSERT_TRUE(u.initialize(c.text)) << c.text;
        EXPECT_EQ(parameters(u), c.expected) << c.text;
    }
    uri u;
    ASSERT_TRUE(u.initialize("x:p?a&b"));
    // A default-constructed iterator serves as the end of any query.
    EXPECT_EQ(u.query_end(), uri::query_iterator());
    EXPECT_NE(u.query_begin(), u.query_end());
}

TEST(Uri, DecodeRaisesOnBadPercentEncoding) {
    EXPECT_EQ(detail::decode("%41%62+c"), "Ab+c");
    EXPECT_EQ(detail::decode(""), "");
    // Returns 0 when nothing is thrown, so a missing exception fails the comparisons below instead
    // of passing unnoticed.
    const auto errorOf = [](std::string_view text) {
        try {
            detail::decode(text);
        } catch (const percent_decoding_error &e) {
            EXPECT_EQ(&e.code().category(), &uri_category());
            return e.code().value();
        }
        return 0;
    };
    // The code tells a bad digit from a short text: "%4g" has two characters after the percent
    // sign, one not hex, giving 11; "ab%4" stops after one, giving 10.
    EXPECT_EQ(errorOf("%zz"), 11);
    EXPECT_EQ(errorOf("%4g"), 11);
    EXPECT_EQ(errorOf("ab%4"), 10);
    EXPECT_EQ(errorOf("%"), 10);
}

} // namespace
} // namespace network
