/*
 * Builds VST3 preset files byte by byte, some with false offsets, sizes or ids, and checks the
 * metadata changes the reader makes of them. The header gives the plug-in's class id; the Info
 * chunk, found through the chunk list, gives the category that decides between instrument and
 * audio effect. Without usable Info the reader asks the globally set device id lookup, and if that
 * knows nothing the type is undefined. A file that is no preset still yields the base changes. The
 * lookup and the reader registry are global, so the fixture resets both after each test.
 */
#include "scanner/TVst3PresetMetadataReader.h"

#include "library/metadata_keys.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zorvant::oxil_library {
// Failures show the changes, not the bytes.
void PrintTo(const MetadataChanges &changes, std::ostream *stream) {
    *stream << "md " << changes.mMdVersion.value_or(-1);
    for (const MetadataChange &change : changes.mChanges)
        *stream << "; " << change;
}
} // namespace zorvant::oxil_library

namespace {

namespace ol = zorvant::oxil_library;

// The processor class id as the preset header writes it, and the same id in the device id.
constexpr const char *kClassIdText = "0123456789ABCDEF0011223344556677";
// The digits keep their order and only turn to lower case, with hyphens after 8, 12, 16 and 20 of
// them.
constexpr const char *kDeviceName = "01234567-89ab-cdef-0011-223344556677";

struct TChunk {
    std::string mId;
    std::string mData;
};

void PutInt32(std::string &bytes, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
}

// The lowest byte goes first, and a negative value is written in two's complement, so -5 is FB
// followed by seven FF bytes.
void PutInt64(std::string &bytes, std::int64_t value) {
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
}

struct TPresetLayout {
    // The offsets and sizes given replace what the writer would put.
    TPresetLayout(std::vector<TChunk> chunks, std::optional<std::int64_t> listOffset = {})
        : mChunks(std::move(chunks)), mListOffset(listOffset) {}

    std::vector<TChunk> mChunks;
    std::optional<std::int64_t> mListOffset;
    // Unset means the true value. This and mInfoSize change only the list entry of an Info chunk;
    // its data stays where it is.
    std::optional<std::int64_t> mInfoOffset;
    std::optional<std::int64_t> mInfoSize;
};

// A preset as the SDK's writer lays it out: header, chunk data, chunk list at the end.
std::string MakePreset(const TPresetLayout &layout) {
    std::string bytes = "VST3";
    PutInt32(bytes, 1);
    bytes += kClassIdText;
    // This field starts at byte 40 (4 of magic, 4 of the integer, 32 of class id) and ends the
    // 48-byte header, so the first chunk's data is at 48.
    PutInt64(bytes, 0); // list offset, filled below
    std::vector<std::int64_t> offsets;
    for (const TChunk &chunk : layout.mChunks) {
        offsets.push_back(static_cast<std::int64_t>(bytes.size()));
        bytes += chunk.mData;
    }
    const auto listOffset = static_cast<std::int64_t>(bytes.size());
    // The list is 8 bytes of id and count, then 20 bytes per chunk: id, offset and size.
    bytes += "List";
    PutInt32(bytes, static_cast<std::int32_t>(layout.mChunks.size()));
    for (std::size_t i = 0; i < layout.mChunks.size(); ++i) {
        const bool info = layout.mChunks[i].mId == "Info";
        bytes += layout.mChunks[i].mId;
        PutInt64(bytes, info && layout.mInfoOffset ? *layout.mInfoOffset : offsets[i]);
        PutInt64(bytes, info && layout.mInfoSize ? *layout.mInfoSize
                                                 : static_cast<std::int64_t>(layout.mChunks[i].mData.size()));
    }
    std::string offset;
    PutInt64(offset, layout.mListOffset.value_or(listOffset));
    // The replacement has the same length, so no offset already taken moves.
    bytes.replace(40, 8, offset);
    return bytes;
}

std::string MetaInfo(const std::string &category) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<MetaInfo>\r\n"
           "\t<Attribute id=\"MediaType\" value=\"VstPreset\" type=\"string\" flags=\"writeProtected\"/>\r\n"
           "\t<Attribute id=\"PlugInCategory\" value=\"" +
           category + "\" type=\"string\" flags=\"writeProtected\"/>\r\n</MetaInfo>\r\n";
}

class TVst3PresetMetadataReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder =
            std::filesystem::temp_directory_path() / ("zrv-preset-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override {
        // A lookup set by a test may hold a reference to that test's locals, so it must not
        // outlive the test.
        SSetDeviceIdsByGlob({});
        SClearMetadataReaders();
        std::filesystem::remove_all(mFolder);
    }

    ol::MetadataChanges Read(const std::string &bytes) {
        const std::filesystem::path file = mFolder / "p.vstpreset";
        std::ofstream(file, std::ios::binary) << bytes;
        TVst3PresetMetadataReader reader;
        reader.AddReference(); // held as the registry holds it, so the stack object is never deleted
        return reader.ReadMetadata(zorvant::filesystem::path(file.u16string()));
    }

    // The changes expected even of an unreadable file: the transient keys go and version 3, the
    // reader's registered version, is noted.
    static ol::MetadataChanges BaseChanges() {
        ol::MetadataChanges changes;
        changes.deleteAllTransientKeys();
        changes.mMdVersion = 3;
        return changes;
    }

    static ol::MetadataChanges DeviceChanges(const std::string &type, const char *typeName) {
        ol::MetadataChanges changes = BaseChanges();
        const std::string id = "device:vst3:" + type + ":" + kDeviceName;
        // Each key is cleared before its new value is added, so that the value replaces what was
        // there and is not cleared itself.
        changes.deleteAllFor(ol::keyId("DvId")).addStringValue(ol::keyId("DvId"), id);
        changes.deleteAllFor(ol::keyId("DvCI")).addStringValue(ol::keyId("DvCI"), id);
        // A null name means that no change to the type key is expected, not even a clearing.
        if (typeName != nullptr)
            changes.deleteAllFor(ol::keyId("DvTy")).addStringValue(ol::keyId("DvTy"), typeName);
        return changes;
    }

    std::filesystem::path mFolder;
};

TEST_F(TVst3PresetMetadataReaderTest, InfoChunkCategoryGivesTheDeviceIdAndType) {
    struct TCase {
        std::string mCategory;
        std::string mType;
        const char *mTypeName;
    };
    // Instrument anywhere in the category makes an instrument, even behind Fx; Fx|Delay does not
    // contain it and is an audio effect.
    const std::vector<TCase> cases = {
        {"Fx|Instrument", "instr", "Instrument"},
        {"Instrument|Synth", "instr", "Instrument"},
        {"Fx|Delay", "audiofx", "Audio Effect"},
    };
    for (const TCase &c : cases) {
        const std::string preset = MakePreset(
            TPresetLayout({{"Comp", std::string(100, '\x01')}, {"Cont", "abc"}, {"Info", MetaInfo(c.mCategory)}}));
        EXPECT_EQ(Read(preset), DeviceChanges(c.mType, c.mTypeName)) << c.mCategory;
    }
}

TEST_F(TVst3PresetMetadataReaderTest, WithoutUsableInfoTheTypeComesFromThePluginTable) {
    std::vector<std::pair<std::int32_t, std::string>> queries;
    SSetDeviceIdsByGlob([&](std::int32_t mask, const TString &pattern) {
        queries.emplace_back(mask, pattern.ToStdString());
        // The empty id and the malformed one must be passed over; the type comes from the third
        // field of the last.
        return std::vector<TString>{TString(), TString("device:bogus"),
                                    TString(("device:vst3:instr:" + std::string(kDeviceName)).c_str())};
    });
    // No Info chunk, a wrong root element and an unclosed root all lead to the lookup.
    const std::vector<std::string> presets = {
        MakePreset(TPresetLayout(std::vector<TChunk>{{"Comp", "state"}})),
        MakePreset(TPresetLayout({{"Comp", "state"}, {"Info", "<Other/>"}})),
        MakePreset(TPresetLayout({{"Comp", "state"}, {"Info", "<MetaInfo>"}})),
    };
    for (const std::string &preset : presets)
        EXPECT_EQ(Read(preset), DeviceChanges("instr", "Instrument"));
    ASSERT_EQ(queries.size(), 3u);
    // The pattern leaves the type field open, as the type is what is being looked for.
    EXPECT_EQ(queries[0], std::make_pair(1, "*vst3*" + std::string(kDeviceName)));

    // A class the table does not know: the type field says so and no type is written.
    SSetDeviceIdsByGlob([](std::int32_t, const TString &) { return std::vector<TString>{}; });
    EXPECT_EQ(Read(presets[0]), DeviceChanges("undefined", nullptr));
}

TEST_F(TVst3PresetMetadataReaderTest, FilesThatAreNoPresetsGiveOnlyTheBaseChanges) {
    const std::string good = MakePreset(TPresetLayout({{"Comp", "state"}, {"Info", MetaInfo("Fx")}}));
    std::string badMagic = good;
    badMagic[0] = 'X';
    // With two chunks the list is 8 + 2 * 20 = 48 bytes long, so its id starts 48 bytes before the
    // end.
    std::string noList = good;
    noList.replace(noList.size() - 48, 4, "Lisx");
    // The header cut at 30 ends inside the class id (bytes 8 to 39). Cutting 30 bytes off the end
    // takes the Info entry and half of the Comp entry.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"text", "hello, this is no preset at all, just words in a file"},
        {"bad magic", badMagic},
        {"truncated header", good.substr(0, 30)},
        {"truncated list", good.substr(0, good.size() - 30)},
        {"list past the end", MakePreset(TPresetLayout(std::vector<TChunk>{{"Comp", "state"}}, 1 << 20))},
        {"list offset zero", MakePreset(TPresetLayout(std::vector<TChunk>{{"Comp", "state"}}, 0))},
        {"no list id", noList},
    };
    for (const auto &[name, bytes] : cases)
        EXPECT_EQ(Read(bytes), BaseChanges()) << name;
    // Read would create the file, so the reader is called directly with a path where there is
    // none.
    TVst3PresetMetadataReader reader;
    reader.AddReference();
    EXPECT_EQ(reader.ReadMetadata(zorvant::filesystem::path((mFolder / "missing.vstpreset").u16string())),
              BaseChanges());
}

TEST_F(TVst3PresetMetadataReaderTest, AnInfoChunkBeyondTheFileIsNotRead) {
    const std::string info = MetaInfo("Instrument");
    struct TCase {
        const char *mName;
        std::optional<std::int64_t> mOffset;
        std::optional<std::int64_t> mSize;
    };
    // The Info data really starts at 53 (48 plus the 5 bytes of state). With size 0x7FFFFFF0 the
    // end is 2147483685, beyond a signed 32-bit number, so the sum needs 64 bits. The last size
    // has 10 as its low half, which fits the file, but ten bytes of the XML are no complete
    // document.
    const std::vector<TCase> cases = {
        {"size past the end", {}, 0x7FFFFFF0},
        {"offset past the end", 1 << 20, {}},
        {"offset and size past the end", 48, 1 << 20},
        {"negative offset", -8, {}},
        {"negative size", {}, -5},
        {"size beyond 2 GiB", {}, (std::int64_t(1) << 32) + 10},
    };
    for (const TCase &c : cases) {
        TPresetLayout layout({{"Comp", "state"}, {"Info", info}});
        layout.mInfoOffset = c.mOffset;
        layout.mInfoSize = c.mSize;
        // Nothing readable: the table, which knows nothing here, decides.
        EXPECT_EQ(Read(MakePreset(layout)), DeviceChanges("undefined", nullptr)) << c.mName;
    }
}

TEST(TVst3PresetInfoChunkExtent, OffsetAndThe32BitSizeMustLieWithinTheFile) {
    struct TCase {
        const char *mName;
        std::int64_t mFileSize;
        std::int64_t mOffset;
        std::int64_t mSize;
        std::optional<std::int32_t> mRead;
    };
    // Offset plus size may equal the file size: 64 + 336 = 400 passes, 64 + 337 = 401 does not.
    // The size is judged by its low 32 bits as a signed number, so 2^32 + 100 reads 100 bytes,
    // while 0xFFFFFFFF is -1 and refused.
    const std::vector<TCase> cases = {
        {"within the file", 400, 64, 100, 100},
        {"up to the last byte", 400, 64, 336, 336},
        {"one byte past the end", 400, 64, 337, {}},
        // A fuzzed preset of 401 bytes: the whole field is negative, its low half asks for 1.6 GB.
        {"high half set, low half past the end", 401, 64, static_cast<std::int64_t>(0xB1B1B1B161762022), {}},
        {"high half set, low half within the file", 400, 64, (std::int64_t(1) << 32) + 100, 100},
        {"low half negative", 400, 64, 0xFFFFFFFF, {}},
        {"size zero", 400, 64, 0, {}},
        {"negative offset", 400, -8, 10, {}},
        {"offset past the end", 400, 401, 1, {}},
        {"larger than any meta information", std::int64_t(1) << 30, 0, NVst3::kMaxInfoChunkSize + 1, {}},
    };
    for (const TCase &c : cases) {
        NVst3::TPresetChunkList list;
        list.mFileSize = c.mFileSize;
        list.mChunks.push_back({{'C', 'o', 'm', 'p'}, 48, 16});
        list.mChunks.push_back({{'I', 'n', 'f', 'o'}, c.mOffset, c.mSize});
        const std::optional<NVst3::TChunkExtent> extent = NVst3::SInfoChunkExtent(list);
        ASSERT_EQ(extent.has_value(), c.mRead.has_value()) << c.mName;
        if (extent) {
            EXPECT_EQ(extent->mOffset, c.mOffset) << c.mName;
            EXPECT_EQ(extent->mSize, *c.mRead) << c.mName;
        }
    }
}

TEST_F(TVst3PresetMetadataReaderTest, RegistrationPutsOneReaderOfVersionThreeUnderType68) {
    EXPECT_EQ(SFindMetadataReader(kVst3PresetFileType), nullptr);
    SRegisterVst3PresetMetadataReader();
    TMetadataReader *first = SFindMetadataReader(kVst3PresetFileType);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SMetadataReaderVersion(kVst3PresetFileType), 3);
    // The registry's reference is the only one, so first must not be used after the registry is
    // cleared.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    SClearMetadataReaders();
    EXPECT_EQ(SFindMetadataReader(kVst3PresetFileType), nullptr);
}

} // namespace
