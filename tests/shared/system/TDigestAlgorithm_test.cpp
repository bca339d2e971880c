/*
 * Checks the MD5 and SHA-1 digests behind one interface, created by kind number. Known texts fix
 * the results; the other tests compare one way of feeding the bytes with another. Together they
 * require that input may come in pieces or from a reader callback, and that reading a digest
 * leaves it open for more input.
 */
#include "shared/system/TDigestAlgorithm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Hex(const TPtr<TDigestAlgorithm> &digest) { return digest->GetHexDigest().ToStdString(); }

void Feed(const TPtr<TDigestAlgorithm> &digest, const char *text) { digest->Update(text, std::strlen(text)); }

} // namespace

TEST(TDigestAlgorithm, DigestsOfKnownTexts) {
    struct Case {
        std::int32_t kind;
        const char *text;
        const char *hex;
    };
    const Case cases[] = {
        {TDigestAlgorithm::kMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {TDigestAlgorithm::kMD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {TDigestAlgorithm::kSHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {TDigestAlgorithm::kSHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const Case &c : cases) {
        const TPtr<TDigestAlgorithm> digest = TDigestAlgorithm::Create(c.kind);
        ASSERT_TRUE(digest);
        Feed(digest, c.text);
        EXPECT_EQ(Hex(digest), c.hex) << c.kind << " " << c.text;
    }
}

TEST(TDigestAlgorithm, DigestCanBeReadUpdatedAndReadAgain) {
    for (const std::int32_t kind : {TDigestAlgorithm::kMD5, TDigestAlgorithm::kSHA1}) {
        const TPtr<TDigestAlgorithm> pieces = TDigestAlgorithm::Create(kind);
        Feed(pieces, "ab");
        Feed(pieces, "c");
        const std::string first = Hex(pieces);
        // A second read must give the same digest, so the first must not leave its final padding
        // in the running state.
        EXPECT_EQ(Hex(pieces), first);
        Feed(pieces, "d");
        const TPtr<TDigestAlgorithm> whole = TDigestAlgorithm::Create(kind);
        Feed(whole, "abcd");
        // Had the reads after "abc" changed the state, adding "d" would not give the digest of
        // "abcd".
        EXPECT_EQ(Hex(pieces), Hex(whole));
        EXPECT_NE(Hex(pieces), first);
    }
}

TEST(TDigestAlgorithm, FinalGivesExactlyTheDigestSize) {
    const TPtr<TDigestAlgorithm> md5 = TDigestAlgorithm::Create(TDigestAlgorithm::kMD5);
    const TPtr<TDigestAlgorithm> sha1 = TDigestAlgorithm::Create(TDigestAlgorithm::kSHA1);
    EXPECT_EQ(md5->GetDigestSize(), 16);
    EXPECT_EQ(sha1->GetDigestSize(), 20);
    // The buffer starts longer than both digests. Final must cut it to 16 bytes, then lengthen it
    // from 16 to 20 for SHA-1.
    TNarrowString buffer(std::string_view("this buffer is longer than any digest"));
    md5->Final(buffer);
    EXPECT_EQ(buffer.Length(), 16);
    sha1->Final(buffer);
    EXPECT_EQ(buffer.Length(), 20);
    // An unknown kind gives a null pointer, so callers must test the result of Create.
    EXPECT_FALSE(TDigestAlgorithm::Create(2));
    EXPECT_FALSE(TDigestAlgorithm::Create(-1));
}

TEST(TDigestAlgorithm, UpdateFromReaderFeedsTheCountAndStopsAtTheEnd) {
    std::string data(10000, 'x');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The repeating alphabet makes bytes differ by position, so a chunk that is skipped,
        // repeated or misplaced changes the digest.
        data[i] = static_cast<char>('a' + i % 26);
    }
    std::size_t position = 0;
    // The callback hands out at most what is left and then returns 0, which is how the end of the
    // data is reported. Its position persists between calls.
    const auto reader = [&](std::uint8_t *buffer, std::int64_t count) -> std::int64_t {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), data.size() - position);
        std::memcpy(buffer, data.data() + position, n);
        position += n;
        return static_cast<std::int64_t>(n);
    };
    const TPtr<TDigestAlgorithm> fromReader = TDigestAlgorithm::Create(TDigestAlgorithm::kSHA1);
    // Exactly 9000 bytes must be taken: any read beyond them would be missing from the second
    // call, which continues at the same position.
    fromReader->UpdateFromReader(reader, 9000);
    const TPtr<TDigestAlgorithm> direct = TDigestAlgorithm::Create(TDigestAlgorithm::kSHA1);
    direct->Update(data.data(), 9000);
    EXPECT_EQ(Hex(fromReader), Hex(direct));
    // Asking for more than there is feeds the rest and returns.
    fromReader->UpdateFromReader(reader, 5000);
    // Of the 5000 bytes asked for, 10000 - 9000 = 1000 remain.
    direct->Update(data.data() + 9000, 1000);
    EXPECT_EQ(Hex(fromReader), Hex(direct));
}
