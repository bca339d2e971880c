/*
 * Checks how four-character type ids are mapped to category flags, sorting weights and display
 * names. Tables of cases give an id, partly with a subtype and architecture, and the result
 * expected from each function. A log capture runs beside the calls, because an unknown id has to
 * give a neutral result and one warning, while a known id must not log anything. One test swaps
 * the process-wide log line factory to show that the results do not depend on logging.
 */
#include "shared/database/FileTypeCategories.h"

#include "database_test_support.h"
#include "shared/base/AFileTypes.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

using zorvant::database::testing::LogCapture;

namespace {

// Takes a reference to an array of exactly five chars, four letters and the closing zero, so a
// code of another length does not compile.
constexpr uint32_t Id(const char (&code)[5]) { return AFileTypes::MakeTypeId(code); }

// The registered type ids and the ids the classification knows besides them.
std::vector<uint32_t> KnownTypeIds() {
    // Slots of the registry without a valid entry are skipped, so the size of the result counts
    // real types and not the range of the enumeration.
    std::vector<uint32_t> ids;
    for (AFileTypes::TFileType type = 0; type <= AFileTypes::KFileTypeCount; ++type)
        if (const AFileTypes::TFileTypeInfo &info = AFileTypes::GetRegistry().FindInfo(type); info.IsValid())
            ids.push_back(info.mTypeId);
    for (uint32_t extra : {Id("keyw"), Id("plug"), Id("vpak"), Id("upck")})
        ids.push_back(extra);
    return ids;
}

// Stands for a configuration in which warnings are off: every line it gives is inactive.
zorvant::logging::LogLine InactiveLine(int32_t level, std::string_view) { return {nullptr, level}; }

// Takes the bytes from the highest to the lowest, the reverse of building an id: 0x61626364 gives
// "abcd". It serves to make failure messages readable.
std::string Code(uint32_t id) {
    return {char(id >> 24), char((id >> 16) & 0xFF), char((id >> 8) & 0xFF), char(id & 0xFF)};
}

} // namespace

TEST(FileTypeCategories, EveryKnownIdIsClassifiedWithoutAWarningAndWithAtMostOneBit) {
    const std::vector<uint32_t> ids = KnownTypeIds();
    // 76 registered types and the 4 extra ids. The number has to change together with the
    // registry, otherwise the test stops here.
    ASSERT_EQ(ids.size(), 76u + 4u);
    // Capturing starts after the ids are collected, so the final check covers just the
    // classification calls in the loop.
    LogCapture capture;
    for (uint32_t id : ids) {
        SCOPED_TRACE(Code(id));
        // A type belongs to one category or to none; zero bits are allowed, as for tiff.
        EXPECT_LE(std::popcount(AFileTypes::GetCategoryFlags(id)), 1);
        const int32_t weight = AFileTypes::GetSortingWeight(id);
        // These four weights are what registered types and the four extra ids may have by default.
        // 99 stands for an id without a weight and must not turn up for them, with or without a
        // label.
        EXPECT_TRUE(weight == 8 || weight == 10 || weight == 11 || weight == 20) << weight;
        EXPECT_NE(AFileTypes::GetSortingWeightForDrumsLabel(id, 0), 99);
        EXPECT_NE(AFileTypes::GetSortingWeightForVexaLabel(id, 0), 99);
        EXPECT_STRNE(AFileTypes::GetDisplayShortName(id, 0, 0), "");
    }
    EXPECT_EQ(capture.lines(), "");
}

TEST(FileTypeCategories, CategoryFlagsPerTypeId) {
    // Several ids can share a flag, as midi, xos-, pack and scl- do, but no entry combines two
    // flags. The zero entries at the end are known ids without a category, which is not the same
    // as an unknown id.
    const struct {
        const char *code;
        uint32_t flags;
    } cases[] = {
        {"midi", 0x0001}, {"xos-", 0x0001}, {"pack", 0x0001}, {"scl-", 0x0001}, {"xoc-", 0x0002}, {"wav-", 0x0004},
        {"bwf-", 0x0004}, {"mp7-", 0x0004}, {"xgv-", 0x0008}, {"xvp-", 0x0010}, {"xpr-", 0x0020}, {"xgr-", 0x0020},
        {"qtmv", 0x0040}, {"mpg-", 0x0040}, {"rex1", 0x0080}, {"rex-", 0x0080}, {"dfld", 0x0100}, {"fldr", 0x0200},
        {"tmpl", 0x0200}, {"lfld", 0x0200}, {"jpeg", 0x0400}, {"png-", 0x0400}, {"mp3-", 0x0800}, {"flac", 0x0800},
        {"wma-", 0x1000}, {"aac-", 0x2000}, {"aupr", 0x4000}, {"vst3", 0x4000}, {"plug", 0x8000}, {"----", 0},
        {"tiff", 0},      {"skin", 0},      {"xml-", 0},      {"keyw", 0},      {"vpak", 0},      {"upck", 0},
    };
    for (const auto &c : cases) {
        // The literal has decayed to a pointer in the table, but Id needs an array of five chars,
        // so the code is copied into one first.
        char code[5] = {c.code[0], c.code[1], c.code[2], c.code[3], 0};
        EXPECT_EQ(AFileTypes::GetCategoryFlags(Id(code)), c.flags) << c.code;
    }
}

TEST(FileTypeCategories, SortingWeightsPerLabel) {
    // A label moves a type only for a fitting subtype. With drdp, dfld goes from 8 to 6 under the
    // drums label, and with vxSD from 8 to 7 under the vexa label. The subtype has no effect on
    // fldr, and plug gets 14 under both labels whatever its default of 8 says.
    const struct {
        uint32_t type;
        uint32_t subtype;
        int32_t byDefault;
        int32_t drums;
        int32_t vexa;
    } cases[] = {
        {Id("xvp-"), 0, 8, 11, 7},
        {Id("plug"), 0, 8, 14, 14},
        {Id("xgr-"), Id("drdp"), 11, 7, 11},
        {Id("xgr-"), Id("vxSD"), 11, 11, 11},
        {Id("dfld"), Id("drdp"), 8, 6, 8},
        {Id("dfld"), Id("vxSD"), 8, 8, 7},
        {Id("dfld"), 0, 8, 8, 8},
        {Id("fldr"), Id("drdp"), 10, 10, 10},
        {Id("wav-"), 0, 11, 11, 11},
        {Id("----"), 0, 20, 20, 20},
        {Id("keyw"), 0, 20, 20, 20},
        {Id("dvar"), 0, 99, 99, 99},
        {Id("dvty"), Id("drdp"), 99, 99, 99},
    };
    LogCapture capture;
    for (const auto &c : cases) {
        SCOPED_TRACE(Code(c.type) + "/" + std::to_string(c.subtype));
        EXPECT_EQ(AFileTypes::GetSortingWeight(c.type), c.byDefault);
        EXPECT_EQ(AFileTypes::GetSortingWeightForDrumsLabel(c.type, c.subtype), c.drums);
        EXPECT_EQ(AFileTypes::GetSortingWeightForVexaLabel(c.type, c.subtype), c.vexa);
    }
    // dvar and dvty weigh 99 like an unknown id, yet they are known here and must not cause a
    // warning.
    EXPECT_EQ(capture.lines(), "");
}

TEST(FileTypeCategories, DisplayShortNamesBySubtypeAndArchitecture) {
    // The architecture matters for plug, where single values from 1 to 32 have names. A
    // combination such as 3, an unlisted 64 or a negative value falls back to "Plugin". For xoc-
    // the subtype decides instead, and an architecture of 16 changes nothing. A subtype that
    // belongs to another type is ignored, so xos- with xocA is still "Oxil Set".
    const struct {
        uint32_t type;
        uint32_t subtype;
        int32_t architecture;
        std::string name;
    } cases[] = {
        {Id("plug"), 0, 1, "Device"},
        {Id("plug"), 0, 2, "Vexa Device"},
        {Id("plug"), 0, 4, "AUv2"},
        {Id("plug"), 0, 8, "VST"},
        {Id("plug"), 0, 16, "VST3"},
        {Id("plug"), 0, 32, "AUv3"},
        {Id("plug"), 0, 0, "Plugin"},
        {Id("plug"), 0, 3, "Plugin"},
        {Id("plug"), 0, 64, "Plugin"},
        {Id("plug"), 0, -16, "Plugin"},
        {Id("xoc-"), Id("xocA"), 0, "Audio Clip"},
        {Id("xoc-"), Id("xocM"), 0, "MIDI Clip"},
        {Id("xoc-"), 0, 16, "Clip"},
        {Id("xos-"), Id("xosB"), 0, "Backup Oxil Set"},
        {Id("xos-"), Id("xocA"), 0, "Oxil Set"},
        {Id("xvp-"), Id("vxMG"), 0, "Vexa MIDI Generator"},
        {Id("xvp-"), Id("vxMT"), 0, "Vexa MIDI Transformation"},
        {Id("xvp-"), Id("vxSD"), 0, "Vexa Device"},
        // Where the display names differ from the registry's short names.
        {Id("aiff"), 0, 0, "AIFF"},
        {Id("midi"), 0, 0, "MIDI"},
        {Id("tmpl"), 0, 0, "Templates"},
        {Id("aac-"), 0, 0, "MPEG4"},
        {Id("----"), 0, 0, "---"},
        {Id("keyw"), 0, 0, "Keyword"},
        {Id("vpak"), 0, 0, "OxilPack"},
        {Id("upck"), 0, 0, "OxilPack"},
        {Id("lfld"), 0, 0, "OxilPack"},
        {Id("dvar"), 0, 0, ""},
        {Id("dvty"), 0, 0, ""},
    };
    LogCapture capture;
    // Comparing with a std::string compares the characters; two plain char pointers would be
    // compared by address.
    for (const auto &c : cases)
        EXPECT_EQ(AFileTypes::GetDisplayShortName(c.type, c.subtype, c.architecture), c.name)
            << Code(c.type) << " " << c.architecture;
    EXPECT_EQ(capture.lines(), "");
}

TEST(FileTypeCategories, UnknownIdsGiveNeutralResultsAndOneWarningPerCall) {
    LogCapture capture;
    const uint32_t abcd = Id("abcd");
    EXPECT_EQ(AFileTypes::GetCategoryFlags(abcd), 0u);
    EXPECT_EQ(AFileTypes::GetSortingWeight(abcd), 99);
    EXPECT_EQ(AFileTypes::GetSortingWeightForDrumsLabel(abcd, Id("drdp")), 99);
    EXPECT_EQ(AFileTypes::GetSortingWeightForVexaLabel(abcd, Id("vxSD")), 99);
    EXPECT_STREQ(AFileTypes::GetDisplayShortName(abcd, 0, 16), "");
    // Five calls were made, and each one logs its own line; a repeated id is not suppressed.
    // 1633837924 is 0x61626364, the bytes of "abcd" with the first one highest.
    EXPECT_EQ(capture.count("Unknown file typeId: 1633837924"), 5);
    EXPECT_EQ(capture.lineList().size(), 5u);
    EXPECT_EQ(capture.lineList().front(), "default|3|Unknown file typeId: 1633837924");

    // Known to the weights and names, but no file is stored with them.
    capture.clear();
    // Unlike the weights and names, the category flags treat these two ids as unknown, so each
    // call adds a warning.
    EXPECT_EQ(AFileTypes::GetCategoryFlags(Id("dvar")), 0u);
    EXPECT_EQ(AFileTypes::GetCategoryFlags(Id("dvty")), 0u);
    EXPECT_EQ(capture.count("Unknown file typeId: 1685479794"), 1); // 'dvar'
    EXPECT_EQ(capture.lineList().size(), 2u);

    // The id is printed unsigned, also with the high bit set.
    capture.clear();
    EXPECT_EQ(AFileTypes::GetCategoryFlags(0xFFFFFFFFu), 0u);
    EXPECT_EQ(capture.count("Unknown file typeId: 4294967295"), 1);
}

TEST(FileTypeCategories, UnknownIdsGiveTheSameResultsWithWarningsOff) {
    // The factory is shared by the whole process, so the previous one is kept and put back at the
    // end. The checks between are EXPECT ones, which do not leave the test on failure, so the
    // restoring line is reached.
    const zorvant::logging::LogLineFactory previous = zorvant::logging::logLineFactory().exchange(&InactiveLine);
    const uint32_t abcd = Id("abcd");
    EXPECT_EQ(AFileTypes::GetCategoryFlags(abcd), 0u);
    EXPECT_EQ(AFileTypes::GetSortingWeight(abcd), 99);
    EXPECT_EQ(AFileTypes::GetSortingWeightForDrumsLabel(abcd, 0), 99);
    EXPECT_EQ(AFileTypes::GetSortingWeightForVexaLabel(abcd, 0), 99);
    EXPECT_STREQ(AFileTypes::GetDisplayShortName(abcd, 0, 0), "");
    zorvant::logging::logLineFactory().exchange(previous);
}
