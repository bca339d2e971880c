/*
 * Checks that registry reads come back empty on this host while the functions built around them
 * still give usable answers. Text and threshold helpers are called directly with fixed values, and
 * the log line is captured through a scoped sink.
 */
#include "shared/system/SystemRegistry.h"

#include "diagnostics/log_startup.h"
#include "support/captured_lines.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Lines = zorvant::testing::CapturedLines;

bool Yes() { return true; }

} // namespace

TEST(SystemRegistry, ReadsFindNothing) {
    EXPECT_FALSE(SReadRegistryString(TString("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
                                     TString("ProcessorNameString")));
    EXPECT_FALSE(SReadRegistryDword(kLocalMachineKey, TString("SOFTWARE"), TString("Value")));
    EXPECT_EQ(SCountRegistrySubkeys(TString("SOFTWARE")), 0u);
    EXPECT_GE(SCountProcessorKeys(), 1u);
    EXPECT_TRUE(SGetOemInformation(TString("Other")).IsEmpty());
}

TEST(SystemRegistry, HardwareModelIsNeverALoneBlank) {
    const std::string model = SGetHardwareModel().ToStdString();
    EXPECT_NE(model, " ");
    if (!model.empty()) {
        EXPECT_NE(model.front(), ' ');
        EXPECT_NE(model.back(), ' ');
    }
}

TEST(SystemRegistry, HardwareModelTrimsOnlyItsEnds) {
    // Joining "Maker " and " Box" with one blank gives three in the middle, and they stay because
    // only the outer ends are trimmed.
    EXPECT_EQ(SHardwareModelText(TString("Maker "), TString(" Box")).ToStdString(), "Maker   Box");
    EXPECT_EQ(SHardwareModelText(TString(), TString()).ToStdString(), "");
    EXPECT_EQ(SHardwareModelText(TString("Maker"), TString()).ToStdString(), "Maker");
}

TEST(SystemRegistry, MemoryChange) {
    // The change must exceed a tenth of the second value in either direction: against 100, both
    // 110 and 90 are still insignificant.
    EXPECT_TRUE(SMemoryChangedSignificantly(111, 100));
    EXPECT_FALSE(SMemoryChangedSignificantly(110, 100));
    EXPECT_FALSE(SMemoryChangedSignificantly(90, 100));
    EXPECT_TRUE(SMemoryChangedSignificantly(89, 100));
}

TEST(SystemRegistry, MemoryLine) {
    auto lines = std::make_shared<Lines>();
    {
        zorvant::logging::LineCapture capture(lines);
        SLogMemoryUsage();
    }
    EXPECT_EQ(lines->text().rfind("MemoryUsage: V: ", 0), 0u) << lines->text();
    EXPECT_NE(lines->text().find(", R: "), std::string::npos);
    EXPECT_NE(lines->text().find(", P: "), std::string::npos);
}

TEST(SystemRegistry, AcceptanceTestRun) {
    EXPECT_TRUE(SIsNotAcceptanceTestRun());
    SSetIsAcceptanceTestRunQuery(Yes);
    EXPECT_FALSE(SIsNotAcceptanceTestRun());
    // The query is process-wide, so it is cleared for the tests that follow.
    SSetIsAcceptanceTestRunQuery(nullptr);
}
