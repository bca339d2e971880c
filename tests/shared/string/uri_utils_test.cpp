/*
 * Covers the writing side of URIs: a buffer that percent-encodes while growing in 64-byte chunks,
 * UriParts that assembles a URI from its parts, and the decoder that reverses the encoding. One
 * test parses a built URI with network::uri, so that both sides are held to the same rules. The
 * raw setters take text as it is, the others encode it, and the expected strings show which
 * characters each place leaves alone.
 */
#include "shared/string/uri_utils.h"

#include "shared/string/uri.h"

#include <gtest/gtest.h>

#include <limits>

namespace zorvant::string {
namespace {

std::string encoded(std::string_view bytes, bool encodeQuestionMark, bool encodeEquals) {
    ChunkBuffer buffer;
    buffer.append_percent_encoded(bytes, encodeQuestionMark, encodeEquals);
    return buffer.str();
}

TEST(UriUtils, PercentEncoding) {
    // The flags affect only '?' and '='; the space and '&' are encoded either way.
    EXPECT_EQ(encoded("a b&c=d?e", true, false), "a%20b%26c=d%3Fe");
    EXPECT_EQ(encoded("a b&c=d?e", false, true), "a%20b%26c%3Dd?e");
    EXPECT_EQ(encoded("\xC3\xA9", false, false), "%C3%A9");
    EXPECT_EQ(encoded("AZaz09!$'()*+,-.:;_~@/", true, true), "AZaz09!$'()*+,-.:;_~@/");
    // The explicit length 16 keeps the final NUL, which must come out as %00.
    EXPECT_EQ(encoded(std::string("\"`#%<>[\\]^{|}\x01\x7F\0", 16), false, false),
              "%22%60%23%25%3C%3E%5B%5C%5D%5E%7B%7C%7D%01%7F%00");
    EXPECT_EQ(encoded("", true, true), "");
}

TEST(UriUtils, ChunkBufferGrowsInWholeChunks) {
    ChunkBuffer buffer;
    EXPECT_EQ(buffer.capacity(), 64u);
    EXPECT_EQ(buffer.str(), "");
    buffer.append(std::string(64, 'a'));
    EXPECT_EQ(buffer.capacity(), 64u);
    buffer.append('b');
    EXPECT_EQ(buffer.capacity(), 128u);
    // The argument counts from the current size: 65 + 63 = 128 still fits, while one more needs
    // another chunk.
    buffer.reserve(63);
    EXPECT_EQ(buffer.capacity(), 128u);
    buffer.reserve(64); // 129 needed
    EXPECT_EQ(buffer.capacity(), 192u);
    EXPECT_EQ(buffer.str(), std::string(64, 'a') + "b");

    // The constructor always leaves room beyond the requested size, so 64 already takes two
    // chunks, although appending 64 bytes to a default buffer stays within one.
    EXPECT_EQ(ChunkBuffer(63).capacity(), 64u);
    EXPECT_EQ(ChunkBuffer(64).capacity(), 128u);
    EXPECT_EQ(ChunkBuffer(100).capacity(), 128u);
    EXPECT_EQ(ChunkBuffer(128).capacity(), 192u);

    ChunkBuffer large(10);
    const std::string text(1000, '\xFF');
    large.append_percent_encoded(text, true, true);
    // Each FF byte becomes the three characters %FF.
    EXPECT_EQ(large.size(), 3000u);
    EXPECT_EQ(large.capacity() % 64, 0u);
}

// Both sizes wrap around in size_t: 1 plus the maximum is 0, and the maximum minus 10 rounded up
// to a multiple of 64 is 0 as well. The assertion must stop this before a tiny buffer is used as a
// huge one.
TEST(UriUtilsDeathTest, ImpossibleReservationEndsTheProcess) {
    EXPECT_DEATH(
        {
            ChunkBuffer buffer;
            buffer.append('a');
            buffer.reserve(std::numeric_limits<size_t>::max());
        },
        "ASSERT 'newCapacity > kChunkSize'");
    EXPECT_DEATH(ChunkBuffer(std::numeric_limits<size_t>::max() - 10), "ASSERT 'newCapacity > kChunkSize'");
}

TEST(UriUtils, BuildsUris) {
    UriParts parts;
    parts.set_scheme("device");
    parts.set_raw_path("a/b");
    EXPECT_EQ(parts.to_string(), "device:a/b");
    parts.mHasAuthority = true;
    parts.mAuthority = "h";
    // No slash is put between authority and path; the path has to bring its own.
    EXPECT_EQ(parts.to_string(), "device://ha/b");

    parts.set_path("//x y");
    // The second leading slash is encoded, since "//" at the start of a path would read as an
    // authority.
    EXPECT_EQ(parts.mPath, "/%2fx%20y");
    parts.set_path("/a/b?c=d");
    // A bare '?' would begin the query here, while '=' has no special meaning in a path.
    EXPECT_EQ(parts.mPath, "/a/b%3Fc=d");
    parts.set_path("");
    EXPECT_EQ(parts.mPath, "");
    parts.set_scheme("");
    EXPECT_EQ(parts.mScheme, "");

    UriParts query;
    query.add_query_parameter("k", "v");
    query.add_query_parameter("flag", "");
    // An empty value drops the '=' as well.
    EXPECT_EQ(query.mQuery, "k=v&flag");
    query.add_query_parameter("a=b", "c&d?");
    // In a key '=' must be encoded or it would split the pair too early; '?' is harmless inside
    // the query.
    EXPECT_EQ(query.mQuery, "k=v&flag&a%3Db=c%26d?");
    query.add_raw_query_parameter("r", "x y");
    // The raw form adds only the separators, so the caller must encode the text beforehand.
    EXPECT_EQ(query.mQuery, "k=v&flag&a%3Db=c%26d?&r=x y");
    query.mFragment = "f";
    EXPECT_EQ(query.to_string(), "?k=v&flag&a%3Db=c%26d?&r=x y#f");

    // ';' ends a parameter when read: written keys and values keep none.
    const struct {
        const char *key;
        const char *value;
        const char *query;
    } semicolons[] = {
        {"n", "Echo;Left", "n=Echo%3BLeft"}, {"n", ";", "n=%3B"},
        {"n", ";a;;b;", "n=%3Ba%3B%3Bb%3B"}, {"k;", "v", "k%3B=v"},
        {"n", "a;b&c", "n=a%3Bb%26c"},
    };
    for (const auto &c : semicolons) {
        UriParts written;
        written.add_query_parameter(c.key, c.value);
        EXPECT_EQ(written.mQuery, c.query) << c.value;
    }
}

TEST(UriUtils, BuiltUrisParseBack) {
    UriParts parts;
    parts.set_scheme("device");
    parts.mHasAuthority = true;
    parts.mAuthority = "vst3";
    parts.set_path("/Inst rument/\xC3\xA9?");
    parts.add_query_parameter("name", "A&B=C");
    parts.mFragment = "x";
    network::uri u;
    ASSERT_TRUE(u.initialize(parts.to_string())) << parts.to_string();
    // The parser returns the path still encoded, so the comparison with the original needs the
    // decoder.
    EXPECT_EQ(percent_decode(u.path()), "/Inst rument/\xC3\xA9?");
    const auto it = u.query_begin();
    ASSERT_NE(it, u.query_end());
    EXPECT_EQ(it->first, "name");
    EXPECT_EQ(percent_decode(it->second), "A&B=C");
}

TEST(UriUtils, PercentDecode) {
    EXPECT_EQ(percent_decode("%41%62"), "Ab");
    // A plus sign stays a plus and is not read as a space.
    EXPECT_EQ(percent_decode("a+b"), "a+b");
    EXPECT_EQ(percent_decode("%2f%2F"), "//");
    EXPECT_EQ(percent_decode(""), "");
    // Bad input gives nullopt here, not an exception as in network::detail::decode, and differs
    // from the empty text that "" decodes to.
    EXPECT_EQ(percent_decode("%4"), std::nullopt);
    EXPECT_EQ(percent_decode("%G1"), std::nullopt);
}

} // namespace
} // namespace zorvant::string
