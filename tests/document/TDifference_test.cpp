/*
 * Checks the report that records where two compared things first differ. Path scopes push a name
 * or position onto the report's stack and take it off when they end, and Fail copies the stack as
 * it stands, so the path survives the unwinding.
 */
#include "document/TDifference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const std::vector<TString> &strings) {
    std::vector<std::string> texts;
    for (const TString &text : strings)
        texts.push_back(text.ToStdString());
    return texts;
}

TEST(TDifference, AReportNotFailedHasNoMessageAndNoPath) {
    TDifference report;
    {
        TDifferencePathScope devices(&report, TString("Devices"));
        TDifferencePathScope position(&report, 2);
        // A position is kept as text, so index 2 becomes "2" beside the name.
        EXPECT_EQ(Texts(report.mStack), (std::vector<std::string>{"Devices", "2"}));
    }
    EXPECT_TRUE(report.mMessage.IsEmpty());
    EXPECT_TRUE(report.mPath.empty());
    EXPECT_TRUE(report.mStack.empty());
}

TEST(TDifference, FailKeepsThePathOfTheMomentAfterTheScopesEnd) {
    TDifference report;
    {
        TDifferencePathScope devices(&report, TString("Devices"));
        {
            TDifferencePathScope position(&report, 2);
            report.Fail(TString("value 1 != 2"));
        }
        // A sibling opened after the failure does not touch the recorded path.
        TDifferencePathScope sibling(&report, 3);
    }
    EXPECT_EQ(report.mMessage.ToStdString(), "value 1 != 2");
    EXPECT_EQ(Texts(report.mPath), (std::vector<std::string>{"Devices", "2"}));
    // The live stack is empty again, while the recorded path still holds both steps.
    EXPECT_TRUE(report.mStack.empty());
}

// A caller that wants no report passes null, and the scopes must accept that both when they open
// and when they end.
TEST(TDifference, ScopesWithoutAReportDoNothing) {
    TDifferencePathScope name(nullptr, TString("Devices"));
    TDifferencePathScope position(nullptr, 7);
    SUCCEED();
}

} // namespace
