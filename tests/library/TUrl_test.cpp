/*
 * Pins how URL text is split into scheme, authority, path, query and fragment, and how those parts
 * are joined again. Parsing decodes percent escapes in the authority, path and fragment but leaves
 * the query as written, and composing mirrors that by escaping the decoded parts and copying the
 * query. Further tests cover the error keys, the two kind flags, the escaping helpers, path
 * appending and what a copy carries over.
 */
#include "library/TUrl.h"

#include "shared/base/TException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The key of the TException the call throws, or "" when it throws none.
template <class TCall> std::string SErrorKey(TCall call) {
    // Other exception types are not caught here and fail the test through the framework.
    try {
        call();
    } catch (const TException &error) {
        return error.GetKey().ToStdString();
    }
    return "";
}

std::string S(const TString &text) { return text.ToStdString(); }

// Expected parts are in decoded form, except the query, which keeps its escapes.
struct TParseCase {
    const char16_t *text;
    const char *scheme;
    bool hierarchical;
    const char *authority;
    const char16_t *path;
    const char *query;
    const char *fragment;
};

TEST(TUrl, ParsesIntoDecodedParts) {
    const std::vector<TParseCase> cases = {
        {u"x://h/a%20b?x=1#top", "x", true, "h", u"/a b", "x=1", "top"},
        {u"x", "", false, "", u"x", "", ""},
        {u"note:text", "note", false, "", u"text", "", ""},
        {u"a:b?c%41", "a", false, "", u"b", "c%41", ""},
        {u"a:b#c%41", "a", false, "", u"b", "", "cA"},
        {u"C:\\Samples", "C", false, "", u"\\Samples", "", ""},
        {u"https://host:8080", "https", true, "host:8080", u"", "", ""},
        {u"x:///p", "x", true, "", u"/p", "", ""},
        // Two characters are not enough for "//" to start an authority.
        {u"x://", "x", false, "", u"//", "", ""},
        {u"a:?q#f", "a", false, "", u"", "q", "f"},
        {u"a:#f?g", "a", false, "", u"", "", "f?g"},
        {u"a:b:c/d?e?f", "a", false, "", u"b:c/d", "e?f", ""},
        {u"http://h/%C3%A9t%c3%a9", "http", true, "h", u"/\u00e9t\u00e9", "", ""},
        {u"http://h/\u00e9\u4e00", "http", true, "h", u"/\u00e9\u4e00", "", ""},
        {u"", "", false, "", u"", "", ""},
    };
    for (const TParseCase &c : cases) {
        const TUrl url{TString(c.text)};
        const std::string label = S(TString(c.text));
        EXPECT_EQ(S(url.mScheme), c.scheme) << label;
        EXPECT_EQ(url.IsHierarchical(), c.hierarchical) << label;
        EXPECT_EQ(S(url.mAuthority), c.authority) << label;
        EXPECT_EQ(url.mPath, TString(c.path)) << label;
        EXPECT_EQ(S(url.mQuery), c.query) << label;
        EXPECT_EQ(S(url.mFragment), c.fragment) << label;
    }
}

TEST(TUrl, FileFlagOnlyForTheExactScheme) {
    EXPECT_TRUE(TUrl(TString(u"file://x/y")).IsFileScheme());
    EXPECT_FALSE(TUrl(TString(u"FILE://x/y")).IsFileScheme());
    EXPECT_FALSE(TUrl(TString(u"files://x/y")).IsFileScheme());

    // Parsing again on the same object must replace the flags of the previous URL, not add to
    // them.
    TUrl url(TString(u"file://x/y"));
    url.Parse(TString(u"http://x/y"));
    EXPECT_FALSE(url.IsFileScheme());
    EXPECT_TRUE(url.IsHierarchical());
    url.Parse(TString(u"note:y"));
    EXPECT_FALSE(url.IsHierarchical());
}

TEST(TUrl, ErrorsCarryTheirTextIds) {
    // An escape that is cut short or has a non-hex digit is a broken encoding, whereas a
    // well-formed %00 has its own key.
    const std::vector<std::pair<const char16_t *, const char *>> cases = {
        {u":x", "sErrorInvalidURIEmptyScheme"},         {u"a:%4", "sErrorInvalidURIBrokenEncoding"},
        {u"a:%zz", "sErrorInvalidURIBrokenEncoding"},   {u"a:%", "sErrorInvalidURIBrokenEncoding"},
        {u"a:b#%4g", "sErrorInvalidURIBrokenEncoding"}, {u"a:%00", "sErrorCantHandleZeroInUri"},
        {u"x://h%00/p", "sErrorCantHandleZeroInUri"},
    };
    // The braces matter: with parentheses, TUrl url(TString(text)) would declare a function and
    // parse nothing.
    for (const auto &[text, key] : cases)
        EXPECT_EQ(SErrorKey([&] { TUrl url{TString(text)}; }), key) << S(TString(text));

    bool hierarchical = true;
    // SParseUrl reports failure by its result instead of throwing. The outputs start with old
    // content to show that a failed parse clears them.
    TString scheme(u"old"), authority(u"old"), path(u"old"), query(u"old"), fragment(u"old");
    EXPECT_FALSE(SParseUrl(TString(u":x"), scheme, hierarchical, authority, path, query, fragment));
    EXPECT_TRUE(scheme.IsEmpty() && authority.IsEmpty() && path.IsEmpty() && query.IsEmpty() && fragment.IsEmpty());
    EXPECT_FALSE(hierarchical);
}

TEST(TUrl, ErrorTextsHaveWording) {
    try {
        TUrl url(TString(u"a:%zz"));
        FAIL() << "no error";
    } catch (const TException &error) {
        EXPECT_FALSE(error.GetMessage().IsEmpty());
    }
}

TEST(TUrl, ComposesBackToText) {
    for (const char16_t *text : {u"x://h/a%20b?x=1#top", u"note:text", u"a:b?c%41", u"https://host:8080/", u"x:///p",
                                 u"mailto:a@b.c", u"http://h/p?a=%20#f/g?h"})
        EXPECT_EQ(S(TUrl(TString(text)).ToString()), S(TString(text)));

    // The path keeps its slashes but escapes "?", which would otherwise start a query when parsed
    // again.
    EXPECT_EQ(S(SComposeUrl(TString(), false, TString(), TString(u"a b/c?d"), TString(), TString())), "a%20b/c%3Fd");
    // In the authority both "/" and "?" are escaped, in the fragment neither is, and the space in
    // the query passes through unchanged.
    EXPECT_EQ(
        S(SComposeUrl(TString(u"s"), true, TString(u"u/s?r"), TString(u"/p"), TString(u"q q"), TString(u"f #/?"))),
        "s://u%2Fs%3Fr/p?q q#f%20%23/?");
    EXPECT_EQ(S(SComposeUrl(TString(u"s"), true, TString(), TString(), TString(), TString())), "s://");
    // Escapes that were not needed are not restored, so %41 comes back as a plain A.
    EXPECT_EQ(S(TUrl(TString(u"a:b#c%41")).ToString()), "a:b#cA");
    EXPECT_EQ(S(TUrl(TString(u"http://h/\u00e9")).ToString()), "http://h/%C3%A9");
}

TEST(TUrl, PercentEncodingKeepsOnlyTheUnreservedSet) {
    TStringBuilder builder;
    SPercentEncodeAppend(builder, TString(u"azAZ09!$'()*+,-.:;=@[]_&{|}~/?"), false, false);
    EXPECT_EQ(S(builder.ToString()), "azAZ09!$'()*+,-.:;=@[]_&{|}~/?");

    builder.Clear();
    SPercentEncodeAppend(builder, TString(u" \"#%<>\\^`\x01\x7f/?\u00e9"), true, true);
    EXPECT_EQ(S(builder.ToString()), "%20%22%23%25%3C%3E%5C%5E%60%01%7F%2F%3F%C3%A9");
}

TEST(TUrl, HexDigitValues) {
    const std::vector<std::pair<char16_t, std::int32_t>> cases = {{u'0', 0},  {u'9', 9},  {u'A', 10},
                                                                  {u'F', 15}, {u'a', 10}, {u'f', 15}};
    for (const auto &[digit, value] : cases)
        EXPECT_EQ(SHexDigitValue(digit), value);
    // Most of these sit directly beside a valid range, such as "/" before 0 and ":" after 9, so a
    // bound that is off by one shows up.
    for (const char16_t other : {u'g', u'G', u'/', u':', u'@', u'`', u' '})
        EXPECT_EQ(SErrorKey([&] { SHexDigitValue(other); }), "sErrorInvalidURIBrokenEncoding");
    EXPECT_EQ(S(SPercentDecode(TString())), "");
}

TEST(TUrl, EncodedPathHasNoSchemeAndNoSlashes) {
    EXPECT_EQ(S(TUrl(TString(u"x://h/a%20b?x=1#top")).GetEncodedPath()), "h/a%20b");
    EXPECT_EQ(S(TUrl(TString(u"note:a b")).GetEncodedPath()), "a%20b");
    // The authority is decoded to "h/i" and escaped again, which keeps its slash distinct from the
    // one that starts the path.
    EXPECT_EQ(S(TUrl(TString(u"x://h%2Fi")).GetEncodedPath()), "h%2Fi");
}

TEST(TUrl, AppendPathSegmentUsesTheSeparatorOfTheKind) {
    struct TCase {
        const char16_t *url;
        const char16_t *segment;
        const char *path;
    };
    // Hierarchical URLs join with "/", the others with ":". One separator at the end of the path
    // and one at the start of the segment are merged, so "/a/" and "/b" give "/a/b", but "//b"
    // keeps its second slash. For "x" the slash is ordinary text, hence "x:/b".
    const std::vector<TCase> cases = {
        {u"x://h/a", u"b", "/a/b"}, {u"x://h/a/", u"/b", "/a/b"}, {u"x://h", u"b", "/b"}, {u"x://h/a", u"//b", "/a//b"},
        {u"note:a", u"b", "a:b"},   {u"note:a:", u":b", "a:b"},   {u"x", u"/b", "x:/b"},  {u"note:", u"b", ":b"},
    };
    for (const TCase &c : cases) {
        TUrl url{TString(c.url)};
        url.AppendPathSegment(TString(c.segment));
        EXPECT_EQ(S(url.mPath), c.path) << S(TString(c.url)) << " + " << S(TString(c.segment));
    }
}

TEST(TUrl, CopiesTakeThePartsButNoParameters) {
    TUrl source(TString(u"file://h/p?q#f"));
    source.mParameters.emplace_back(TString(u"k"), TString(u"v"));
    // An extra bit beyond the two kind flags, which must not reach the copies.
    source.mFlags |= 8;

    const TUrl copied(source);
    TUrl assigned(TString(u"x:y"));
    // Assignment must also drop the parameters the target already had.
    assigned.mParameters.emplace_back(TString(u"old"), TString(u"old"));
    assigned = source;
    for (const TUrl *url : {&copied, static_cast<const TUrl *>(&assigned)}) {
        EXPECT_EQ(S(url->ToString()), "file://h/p?q#f");
        EXPECT_EQ(url->mFlags, TUrl::kHierarchical | TUrl::kFileScheme);
        EXPECT_TRUE(url->mParameters.empty());
    }

    TUrl query(TString(u"x://h/p?a=1"));
    // The new query is taken as already encoded: %20 is not decoded and the space is not escaped.
    query.SetQuery(TString(u"b=%20 2"));
    EXPECT_EQ(S(query.ToString()), "x://h/p?b=%20 2");
}

} // namespace
