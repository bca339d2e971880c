/*
 * Pins the byte layout shared with the host, in both directions. A frame starts with a kind byte;
 * kinds 0 to 3 are control frames and 4 carries a payload. A named message inside a payload is two
 * four-byte little-endian lengths, N for the name and B for the body, followed by the two strings,
 * with each length counting the terminating zero. Most expectations are spelled out as bytes, so
 * an encoder and a decoder that changed together would still be caught.
 */
#include "scanner/ipc_wire_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NNanoMsgIPCChannel;

namespace {

// Takes int so that character literals and values such as 0xFF can stand in one list without a
// narrowing error.
TBytes bytesOf(std::initializer_list<int> values) {
    TBytes bytes;
    for (int value : values)
        bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

} // namespace

TEST(IpcWireFormat, ScanDoneTravelsAsTheNineteenByteFrame) {
    const TBytes frame = SEncodeMessage(kPayloadKind, SEncodeNamedMessage(TString("scan"), TString("done")));
    EXPECT_EQ(frame, bytesOf({0x04, 5, 0, 0, 0, 5, 0, 0, 0, 's', 'c', 'a', 'n', 0, 'd', 'o', 'n', 'e', 0}));
    EXPECT_EQ(SEncodePayloadMessage(SEncodeNamedMessage(TString("scan"), TString("done"))), frame);
    EXPECT_EQ(SEncodeSync(), bytesOf({0}));
}

TEST(IpcWireFormat, ControlFramesLookAtTheFirstByteOnly) {
    struct Case {
        TBytes frame;
        int kind; // -1: none
    };
    const std::vector<Case> cases = {
        {bytesOf({0}), 0},    {bytesOf({1, 0xFF, 0xFF}), 1}, {bytesOf({2}), 2},
        {bytesOf({2, 2}), 2}, {bytesOf({3, 4, 5}), 3},       {bytesOf({}), -1},
        {bytesOf({5}), -1},   {bytesOf({7, 0}), -1},         {bytesOf({255, 1, 2}), -1},
    };
    for (const Case &c : cases) {
        const TIpcMessage message = SDecodeMessage(c.frame);
        EXPECT_EQ(SControlKind(message), c.kind) << c.frame.size();
        if (c.kind == -1) {
            EXPECT_EQ(message.index(), kNoMessageIndex);
        }
    }
}

TEST(IpcWireFormat, PayloadViewStartsAfterTheKindByte) {
    const TBytes frame = bytesOf({4, 9, 8});
    const TIpcMessage message = SDecodeMessage(frame);
    ASSERT_EQ(message.index(), kPayloadIndex);
    const TByteView view = zorvant::estd::get<kPayloadIndex>(message);
    // The view points into the frame and copies nothing, so the frame must outlive the decoded
    // message; that is why the frames here are named variables.
    EXPECT_EQ(view.data(), frame.data() + 1);
    EXPECT_EQ(view.size(), 2u);

    const TBytes kindOnly = bytesOf({4});
    const TIpcMessage empty = SDecodeMessage(kindOnly);
    ASSERT_EQ(empty.index(), kPayloadIndex);
    EXPECT_TRUE(zorvant::estd::get<kPayloadIndex>(empty).empty());
    // A lone kind byte is a valid payload frame, yet its empty content is too short for a named
    // message.
    EXPECT_FALSE(SDecodeNamedMessage(zorvant::estd::get<kPayloadIndex>(empty)).has_value());
}

TEST(IpcWireFormat, MalformedNamedMessagesAreRejected) {
    TBytes good = SEncodeNamedMessage(TString("scan"), TString("done"));
    ASSERT_EQ(good.size(), 18u);
    TBytes shorter(good.begin(), good.end() - 1);
    TBytes longer = good;
    longer.push_back(0);
    // With N = 0 or B = 0 the size still adds up (8 + 0 + 1 = 9 bytes), so a size check alone
    // would accept them; each length must be at least 1 for its zero. In the last case 2147483647
    // + 2147483647 wraps to -2 in 32 bits.
    const std::vector<TBytes> cases = {
        bytesOf({}),
        bytesOf({1, 0, 0, 0, 1, 0, 0}),                               // shorter than the two lengths
        shorter,                                                      // 17 bytes for N = 5, B = 5
        longer,                                                       // 19 bytes
        bytesOf({0, 0, 0, 0, 1, 0, 0, 0, 0}),                         // N = 0
        bytesOf({1, 0, 0, 0, 0, 0, 0, 0, 0}),                         // B = 0
        bytesOf({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}),             // B = -1
        bytesOf({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0}), // lengths whose sum would wrap
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(SDecodeNamedMessage(cases[i]).has_value()) << "case " << i;
}

TEST(IpcWireFormat, NamedMessagesRoundTripAndStopAtAZeroUnit) {
    const auto decoded = SDecodeNamedMessage(SEncodeNamedMessage(TString("scan"), TString("done")));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->mName, TString("scan"));
    EXPECT_EQ(decoded->mBody, TString("done"));

    const TBytes empty = SEncodeNamedMessage(TString(), TString());
    EXPECT_EQ(empty, bytesOf({1, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    const auto decodedEmpty = SDecodeNamedMessage(empty);
    ASSERT_TRUE(decodedEmpty.has_value());
    EXPECT_TRUE(decodedEmpty->mName.IsEmpty());
    EXPECT_TRUE(decodedEmpty->mBody.IsEmpty());

    // The name field is three bytes but ends at its zero, giving "a". The body is still found by
    // length, at 8 + 3 = 11, and is taken although no zero follows it.
    const auto cut = SDecodeNamedMessage(bytesOf({3, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 'b', 'x'}));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->mName, TString("a"));
    EXPECT_EQ(cut->mBody, TString("x"));

    // The literal is split because a hexadecimal escape would otherwise take the following "e" as
    // another digit.
    const TString gruesse = TString::FromUtf8("gr\xC3\xBC\xC3\x9F"
                                              "e");
    ASSERT_EQ(gruesse.Length(), 5);
    const TBytes payload = SEncodeNamedMessage(TString("n"), gruesse);
    // The length counts UTF-8 bytes, not characters: 1 + 1 + 2 + 2 + 1 and the zero make 8. Byte 4
    // is the low byte of B, after the four bytes of N.
    EXPECT_EQ(payload[4], 8);
    const auto decodedUmlaut = SDecodeNamedMessage(payload);
    ASSERT_TRUE(decodedUmlaut.has_value());
    EXPECT_EQ(decodedUmlaut->mBody, gruesse);
}
