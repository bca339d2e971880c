/*
 * Checks the table of file types and the lookups built on it: by number, by four-character id, by
 * extension and by whole path, where a bit mask can narrow the answer. They all read the one
 * registry returned by GetRegistry. A key that is not found leads to a single default record with
 * type 0. Type 0 is also a row of its own, so only the type id and IsValid tell the two apart.
 */
#include "shared/base/AFileTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace AFileTypes;

TEST(AFileTypes, RegistryHoldsEveryRowOnceWithDistinctIdsAndExtensions) {
    const TRegistry &registry = GetRegistry();
    // 76 entries fit the numbers 0 to 76 with 52 left out.
    EXPECT_EQ(registry.mFileTypeToInfoMap.size(), 76u);
    EXPECT_EQ(registry.mTypeIdToInfoMap.size(), 76u);
    EXPECT_EQ(registry.FindInfo(52).mFileType, 0); // unassigned
    std::set<std::string> extensions;
    for (const auto &[type, info] : registry.mFileTypeToInfoMap) {
        EXPECT_EQ(type, info.mFileType);
        for (const char *extension : info.mExtensions) {
            // The insert fails for an extension seen before, so two types can't claim the same
            // one.
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
            // Compares addresses: the extension map points at the records inside the type map, so
            // those records must stay where they are once the extensions are entered.
            EXPECT_EQ(registry.mExtensionToInfoMap.at(extension), &info);
        }
    }
    // Equal sizes rule out an extension in the map that belongs to no row.
    EXPECT_EQ(registry.mExtensionToInfoMap.size(), extensions.size());
}

TEST(AFileTypes, RowsHoldTheirIdsNamesAndExtensions) {
    // Expected values for a sample of the rows, among them the first and last types, a row with
    // two extensions and folder types that have none.
    struct Row {
        TFileType type;
        uint32_t typeId;
        const char *description;
        const char *shortName;
        std::vector<std::string> extensions;
    };
    const std::vector<Row> rows = {
        {0, MakeTypeId("----"), "", "", {}},
        {1, MakeTypeId("wav-"), "Windows Wave", "Wave", {".wav"}},
        {2, MakeTypeId("aiff"), "Macintosh AIFF", "Aiff", {".aif", ".aiff"}},
        {12, MakeTypeId("zrv-"), "Zorvant Oxil Set", "Oxil Set", {".zrv"}},
        {20, MakeTypeId("appl"), "Application", "Application", {".exe", ".com"}},
        {22, MakeTypeId("text"), "Zorvant Text", "Text", {".txt"}},
        {35, MakeTypeId("rex1"), "Propellerheads Rex", "Rex", {".rex", ".rcy"}},
        {51, MakeTypeId("xvp-"), "Zorvant Vexa Device", "Vexa Device", {".qorb", ".xvp"}},
        {53, MakeTypeId("gzip"), "GNU Zip", "GZip", {".gz"}},
        {57, MakeTypeId("dmp-"), "Crash Log", "Dmp", {".dmp"}},
        {68, MakeTypeId("vst3"), "VST3 Preset File", "VST3 Preset", {".vstpreset"}},
        {70, MakeTypeId("scl-"), "Scala Tuning System", "Scala", {".xscl", ".scl"}},
        {71, MakeTypeId("fldr"), "Folder", "", {}},
        {76, MakeTypeId("tmpl"), "Templates Folder", "", {}},
    };
    for (const Row &row : rows) {
        const TFileTypeInfo &info = GetRegistry().FindInfo(row.type);
        EXPECT_EQ(info.mFileType, row.type);
        EXPECT_EQ(info.mTypeId, row.typeId) << row.type;
        EXPECT_STREQ(info.mDescription, row.description);
        EXPECT_STREQ(GetShortName(row.type), row.shortName);
        // Compared as lists, so the order of a row's extensions counts as well.
        EXPECT_EQ(std::vector<std::string>(info.mExtensions.begin(), info.mExtensions.end()), row.extensions);
        // Holds for row 0 too, although its texts are empty; the default record for unknown keys
        // is the one that is not valid.
        EXPECT_TRUE(info.IsValid());
    }
}

TEST(AFileTypes, TypeIdHasTheFirstCharacterInTheHighByte) {
    // The letters a, i, f, f are 0x61, 0x69, 0x66, 0x66, and the first one ends up in the top
    // byte.
    EXPECT_EQ(MakeTypeId("aiff"), 0x61696666u);
    EXPECT_EQ(MakeTypeId("wav-"), 0x7761762Du);
    EXPECT_EQ(GetTypeId(0), 0x2D2D2D2Du);
}

TEST(AFileTypes, UnknownKeysGiveTheDefaultRecord) {
    const TRegistry &registry = GetRegistry();
    // Tries a number past the end, a negative one and the gap at 52, then an id and extensions
    // that no row has.
    for (const TFileTypeInfo *info : {&registry.FindInfo(77), &registry.FindInfo(-1), &registry.FindInfo(52),
                                      &registry.FindInfoByTypeId(MakeTypeId("abcd")),
                                      &registry.FindInfoByExtension(".nope"), &registry.FindInfoByExtension("")}) {
        // Compares addresses, so each miss must return the one shared record and not an equal
        // copy.
        EXPECT_EQ(info, &registry.mDefaultInfo);
        EXPECT_EQ(info->mFileType, 0);
        EXPECT_EQ(info->mTypeId, 0u); // not '----'
        EXPECT_TRUE(info->mExtensions.empty());
        EXPECT_STREQ(info->mShortName, "");
        EXPECT_FALSE(info->IsValid());
    }
    EXPECT_EQ(GetTypeId(77), 0u);
    EXPECT_STREQ(GetShortName(-1), "");
}

// The id "----" belongs to row 0 and "abcd" to no row, yet both give 0. A caller can't tell them
// apart by this result.
TEST(AFileTypes, FileTypeFromTypeId) {
    EXPECT_EQ(FileTypeFromTypeId(MakeTypeId("fldr")), 71);
    EXPECT_EQ(FileTypeFromTypeId(MakeTypeId("----")), 0);
    EXPECT_EQ(FileTypeFromTypeId(MakeTypeId("abcd")), 0);
    EXPECT_EQ(FileTypeFromTypeId(MakeTypeId("vst3")), 68);
}

// The key includes the dot and is lower-cased before the lookup, so ".MP3" finds the row of
// ".mp3".
TEST(AFileTypes, FindInfoByExtensionLowerCases) { EXPECT_EQ(GetRegistry().FindInfoByExtension(".MP3").mFileType, 27); }

// Only the last extension of the last path part decides: "archive.tar.gz" is looked up as ".gz"
// and gives 53, while the dot in the folder "wav.d" is ignored. Case doesn't matter, and a path
// without a known extension gives 0.
TEST(AFileTypes, ClassifiesPathsByTheirLastExtension) {
    const std::vector<std::pair<std::u16string, TFileType>> cases = {
        {u"Kick.WAV", 1},
        {u"kick.wav", 1},
        {u"Loop.AIF", 2},
        {u"loop.aiff", 2},
        {u"archive.tar.gz", 53},
        {u"README", 0},
        {u"file.unknownext", 0},
        {u"/samples/drums/Kick.wav", 1},
        {u"/samples/drums.wav/", 0}, // names the folder's "." entry
        {u"/samples/wav.d/kick", 0},
        {u".txt", 22}, // a leading dot counts as the extension
        {u"name.", 0},
        {u"..", 0},
        {u"", 0},
        {u"Crash_2024.dmp", 57},
        {u"preset.VSTPreset", 68},
    };
    // Both functions are run on each path and must agree.
    for (const auto &[path, type] : cases) {
        EXPECT_EQ(FileTypeFromPathAllTypes(path), type) << std::string(path.begin(), path.end());
        EXPECT_EQ(FileTypeFromPathAnyType(path), type);
    }
}

TEST(AFileTypes, MaskDecidesWhichTypesAreReported) {
    TFileTypeMask withoutWave = TFileTypeMask::All();
    // Bit n of the mask stands for type n, so clearing bit 1 removes Wave. A type that is masked
    // out is reported as 0, the same as an unknown one.
    withoutWave.mLow &= ~(uint64_t(1) << 1);
    EXPECT_EQ(FileTypeFromPath(u"a.wav", withoutWave), 0);
    EXPECT_EQ(FileTypeFromPath(u"a.wav", TFileTypeMask{uint64_t(1) << 1, 0}), 1);
    EXPECT_EQ(FileTypeFromPath(u"a.aif", TFileTypeMask{uint64_t(1) << 1, 0}), 0);
    // Types above 63 live in the high word.
    EXPECT_EQ(FileTypeFromPath(u"p.vstpreset", TFileTypeMask{~uint64_t(0), 0}), 0);
    // Type 68 is bit 68 - 64 = 4 of the high word.
    EXPECT_EQ(FileTypeFromPath(u"p.vstpreset", TFileTypeMask{0, uint64_t(1) << 4}), 68);
}

// The filter tests the type's bit in the mask. An untyped path has type 0, so mask 1 (bit 0)
// accepts "notes" and mask 2 (bit 1) accepts only Wave files.
TEST(AFileTypes, FilterAcceptsUntypedPathsOnlyWithBitZero) {
    const auto withZero = MakeFileTypeFilter(TFileTypeMask{1, 0});
    EXPECT_TRUE(withZero(u"notes"));
    EXPECT_FALSE(withZero(u"kick.wav"));
    const auto waveOnly = MakeFileTypeFilter(TFileTypeMask{2, 0});
    EXPECT_FALSE(waveOnly(u"notes"));
    EXPECT_TRUE(waveOnly(u"/a/kick.WAV"));
}

TEST(AFileTypes, MaskContains) {
    // Bits 0 and 63 of the low word and bit 0 of the high word stand for types 0, 63 and 64.
    constexpr TFileTypeMask mask{0x8000000000000001, 0x1};
    static_assert(mask.Contains(0) && mask.Contains(63) && mask.Contains(64));
    // Numbers outside 0 to 127 must be turned away before the shift: shifting by a negative or too
    // large count would not compile in a constant expression.
    static_assert(!mask.Contains(1) && !mask.Contains(65) && !mask.Contains(-1) && !mask.Contains(128));
}
