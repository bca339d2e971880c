/*
 * Checks what a TCustomizedMessage takes over from a TText and how its buttons and default button
 * change together.
 */
#include "shared/base/TCustomizedMessage.h"

#include <gtest/gtest.h>

TEST(TCustomizedMessage, StartsFromTheFormattedTextAndItsKey) {
    const TCustomizedMessage message(TText(TString("Lost $1"), "AFile", "sErrorRead"));
    // The placeholder has no argument and is replaced by nothing, so only "Lost " with its
    // trailing space remains.
    EXPECT_EQ(message.mText, TString("Lost "));
    EXPECT_EQ(message.mKey, TString("sErrorRead"));
    EXPECT_EQ(message.mDefaultButton, INT32_MIN);
    EXPECT_EQ(message.mFirstIndex, INT32_MIN);
    EXPECT_FALSE(message.mFirstFlag || message.mSecondFlag || message.mThirdFlag);
    EXPECT_TRUE(message.mButtons.empty());

    EXPECT_EQ(TCustomizedMessage(TText("on the fly")).mKey, TString("OnTheFlyText"));
}

TEST(TCustomizedMessage, EveryAddedButtonBecomesTheDefault) {
    TCustomizedMessage message(TText("Choose"));
    message.AddOkButton();
    // The default is the index of the button added last: INT32_MIN before the first, then 0, then
    // 1.
    EXPECT_EQ(message.mDefaultButton, 0);
    EXPECT_EQ(message.mButtons[0].mLabel, TString("OK"));
    EXPECT_EQ(message.mButtons[0].mFirstValue, INT32_MIN);
    message.AddButton({TString("Other"), TString(), 1, 2});
    EXPECT_EQ(message.mDefaultButton, 1);
    message.SetFirstFlag();
    message.SetSecondFlag();
    EXPECT_TRUE(message.mFirstFlag && message.mSecondFlag);
}
