/*
 * Checks a file-reference encoder and the stack that holds the current one. Encoders are built
 * over a map and handed to free functions that either push one or replace the whole stack, and the
 * tests then ask which one is current. Reference counts show who still holds an encoder or a map.
 * The stack outlives a single test, so the fixture empties it afterwards.
 */
#include "document/TFileRefEncoder.h"

#include <gtest/gtest.h>

namespace {

class TFileRefEncoderStack : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a pushed encoder cannot stay current for
    // the next test.
    void TearDown() override { SResetFileRefEncoderStack(nullptr); }
};

TEST(TFileRefEncoder, StartsWithItsMapAndOnlyTheThirdFlagSet) {
    TPtr<TFileRefMap> map(new TFileRefMap(std::u16string(), true));
    TPtr<TFileRefEncoder> encoder = TFileRefEncoder::Create(map);
    EXPECT_EQ(encoder->GetMap(), map);
    EXPECT_FALSE(encoder->GetFirstFlag());
    EXPECT_FALSE(encoder->GetSecondFlag());
    EXPECT_TRUE(encoder->GetThirdFlag());
    EXPECT_TRUE(encoder->GetText().empty());
    EXPECT_FALSE(encoder->GetFurtherReference());
    // One reference is the local pointer's, the other the encoder's.
    EXPECT_EQ(map->GetReferenceCount(), 2);
}

TEST_F(TFileRefEncoderStack, CurrentIsTheLastEnteredAndResetLeavesOnlyTheGivenOne) {
    SResetFileRefEncoderStack(nullptr);
    EXPECT_FALSE(SCurrentFileRefEncoder());

    TPtr<TFileRefEncoder> first = TFileRefEncoder::Create(TFileRefMap::Instance());
    TPtr<TFileRefEncoder> second = TFileRefEncoder::Create(TFileRefMap::Instance());
    SEnterFileRefEncoder(first);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    SEnterFileRefEncoder(second);
    EXPECT_EQ(SCurrentFileRefEncoder(), second);

    TPtr<TFileRefEncoder> third = TFileRefEncoder::Create(TFileRefMap::Instance());
    SResetFileRefEncoderStack(third);
    EXPECT_EQ(SCurrentFileRefEncoder(), third);
    // Back to the local pointer alone: the reset dropped both entries, not just the top one.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 1);

    SResetFileRefEncoderStack(nullptr);
    EXPECT_FALSE(SCurrentFileRefEncoder());
    EXPECT_EQ(third->GetReferenceCount(), 1);
}

// What the document-system start-up does when no encoder is current.
TEST_F(TFileRefEncoderStack, StartUpEncoderIsOverTheProcessWideMap) {
    SResetFileRefEncoderStack(nullptr);
    ASSERT_FALSE(SCurrentFileRefEncoder());
    TPtr<TFileRefEncoder> encoder = TFileRefEncoder::Create(TFileRefMap::Instance());
    encoder->SetThirdFlag(false);
    SResetFileRefEncoderStack(encoder);
    ASSERT_TRUE(SCurrentFileRefEncoder());
    EXPECT_EQ(SCurrentFileRefEncoder()->GetMap(), TFileRefMap::Instance());
    EXPECT_FALSE(SCurrentFileRefEncoder()->GetThirdFlag());
}

} // namespace
