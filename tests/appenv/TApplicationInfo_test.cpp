/*
 * Builds application records from a name and a version and checks the texts derived from them,
 * then the process-wide current record and the packing of versions into hexadecimal digits. The
 * version passed in appears only as the version text; names, file stems and the packed number use
 * the build version 12.0.10. The free functions without an argument read whichever record was set
 * last.
 */
#include "appenv/TApplicationInfo.h"

#include <gtest/gtest.h>

#include <string>

TEST(TApplicationInfo, RecordFromNameAndVersion) {
    const TApplicationInfo info("VudivaVadezaz", "1.0");
    EXPECT_TRUE(info.IsValid());
    EXPECT_STREQ(info.GetBuildVersionText(), "12.0.10");
    EXPECT_STREQ(info.GetVersionText(), "1.0");
    EXPECT_STREQ(info.GetNameAndBuild(), "VudivaVadezaz 12.0.10");
    EXPECT_STREQ(info.GetMakerAndName(), "Zorvant VudivaVadezaz");
    EXPECT_EQ(info.GetSignature(), 0x3F3F3F3F);
    EXPECT_EQ(info.GetReleaseKind(), 1);
    EXPECT_TRUE(info.GetBuildVersion()->IsValid());
    EXPECT_EQ(info.GetBuildVersionAsBcd(), 0x120010u);

    // The build stamp may be empty, and the suffix and file stem must follow it: without a stamp
    // neither gets a separator, with one they end in " Build: " or "_" plus the stamp.
    const std::string stamp = info.GetBuildStamp();
    if (stamp.empty()) {
        EXPECT_STREQ(info.GetBuildSuffix(), "");
        EXPECT_STREQ(info.GetFileStem(), "VudivaVadezaz_12.0.10");
    } else {
        EXPECT_EQ(stamp.size(), 21u);
        EXPECT_EQ(std::string(info.GetBuildSuffix()), " Build: " + stamp);
        EXPECT_EQ(std::string(info.GetFileStem()), "VudivaVadezaz_12.0.10_" + stamp);
    }
    EXPECT_EQ(std::string(info.GetFullVersionText()), "VudivaVadezaz 12.0.10" + std::string(info.GetBuildSuffix()));
}

TEST(TApplicationInfo, DefaultRecordIsIncomplete) {
    const TApplicationInfo info;
    EXPECT_FALSE(info.IsValid());
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_EQ(info.GetSignature(), 0x3F3F3F3F);
    EXPECT_EQ(info.GetReleaseKind(), 0);
    EXPECT_TRUE(info.GetFlag());
}

TEST(TApplicationInfo, CurrentRecordAndOxilTest) {
    // The current record outlives this test, so it is kept here and put back after the checks.
    const TApplicationInfo saved = SApplicationInfo();
    SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
    EXPECT_STREQ(SApplicationName(), "VudivaVadezaz");
    EXPECT_STREQ(SNameAndBuild(), "VudivaVadezaz 12.0.10");
    EXPECT_EQ(SVersionAsBcd(), 0x120010u);
    EXPECT_FALSE(SIsOxilApplication());
    SSetApplicationInfo(saved);

    EXPECT_TRUE(SIsOxilApplication(TApplicationInfo("Oxil", "12.0")));
    // The whole name has to match; a name that merely begins with Oxil does not count.
    EXPECT_FALSE(SIsOxilApplication(TApplicationInfo("OxilLite", "12.0")));
}

TEST(SVersionAsBcd, PacksTwoDecimalDigitsPerNumber) {
    EXPECT_EQ(SVersionAsBcd(TVersion("12.0.10")), 0x120010u);
    // Each number gets two digits, read as hexadecimal: 9, 7 and 5 become 09, 07 and 05. The
    // highest value that fits a pair is 99.
    EXPECT_EQ(SVersionAsBcd(TVersion("9.7.5")), 0x090705u);
    EXPECT_EQ(SVersionAsBcd(TVersion("99.99.99")), 0x999999u);
}
