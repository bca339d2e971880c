/*
 * Turns a preset file into the library's metadata changes: the device id of its plug-in class and,
 * when it can be found, the device type. ReadMetadata opens the file, SReadPresetChunkList checks
 * the header and collects the chunk entries, and ReadInfoChunk parses the "Info" chunk once
 * SInfoChunkExtent has bounded it. Only when that gives no type is the plug-in table asked,
 * through a lookup that is shared by the process and has to be installed beforehand. A file that
 * is no preset yields only the deletion of the transient keys and the version.
 */
#include "scanner/TVst3PresetMetadataReader.h"

#include "diagnostics/log_line.h"
#include "library/builtin_devices.h"
#include "library/device_id.h"
#include "library/metadata_keys.h"
#include "scanner/TVst3MetainfoParser.h"
#include "scanner/vst3_class_info.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdio.h>
#include <string_view>

namespace ol = zorvant::oxil_library;

namespace NVst3 {

namespace {

struct TFileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

bool ReadBytes(std::FILE *file, void *buffer, std::size_t size) { return std::fread(buffer, 1, size, file) == size; }

// Builds the number from little-endian bytes whatever the host's byte order: 44 00 00 00 in hex
// gives 68. The bytes are widened to unsigned first, so that shifting the top one by 24 cannot run
// into a sign bit. A short read leaves the value untouched.
bool ReadInt32(std::FILE *file, std::int32_t &value) {
    std::uint8_t bytes[4];
    if (!ReadBytes(file, bytes, 4))
        return false;
    value = static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                      std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
    return true;
}

bool ReadInt64(std::FILE *file, std::int64_t &value) {
    std::uint8_t bytes[8];
    if (!ReadBytes(file, bytes, 8))
        return false;
    std::uint64_t result = 0;
    // Goes from the last byte to the first, since the last is the most significant in the file: 30
    // followed by seven zero bytes, in hex, gives 48.
    for (int i = 7; i >= 0; --i)
        result = result << 8 | bytes[i];
    value = static_cast<std::int64_t>(result);
    return true;
}

bool SeekTo(std::FILE *file, std::int64_t offset) {
    // Success says nothing about the file's length, as a seek past the end also succeeds; callers
    // bound the offset themselves.
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && ::ftello(file) == offset;
}

} // namespace

const TPresetChunk *TPresetChunkList::Find(const char (&id)[5]) const {
    // Chunk ids have no terminator, so exactly four bytes are compared; the parameter type admits
    // only literals of four characters.
    for (const TPresetChunk &chunk : mChunks)
        if (std::memcmp(chunk.mId, id, 4) == 0)
            return &chunk;
    return nullptr;
}

std::optional<TChunkExtent> SInfoChunkExtent(const TPresetChunkList &list) {
    const TPresetChunk *info = list.Find("Info");
    if (info == nullptr)
        return std::nullopt;
    // Offset and size come from the file and are bounded by it before anything is allocated. The
    // bound is on the 32-bit size that is read, not on the 64-bit field: a field whose high half is
    // set looks small or negative as a whole while its low half asks for up to 2 GiB.
    const auto size = static_cast<std::int32_t>(info->mSize);
    // The order matters: the offset is known to lie within the file before it is subtracted, so
    // the subtraction cannot overflow, as adding offset and size could. In a file of 1000 bytes,
    // offset 900 with size 100 passes and size 101 is refused.
    if (size <= 0 || size > kMaxInfoChunkSize || info->mOffset < 0 || info->mOffset > list.mFileSize ||
        size > list.mFileSize - info->mOffset)
        return std::nullopt;
    return TChunkExtent{info->mOffset, size};
}

std::optional<TPresetChunkList> SReadPresetChunkList(std::FILE *file) {
    TPresetChunkList list;
    if (::fseeko(file, 0, SEEK_END) != 0)
        return std::nullopt;
    list.mFileSize = ::ftello(file);
    if (list.mFileSize < 0 || !SeekTo(file, 0))
        return std::nullopt;

    char magic[4];
    std::int32_t version = 0;
    char classIdText[32];
    std::int64_t listOffset = 0;
    // Each read moves the file position, so the order of these calls is the layout of the header.
    // The version is read only to get past it; no value of it is refused.
    if (!ReadBytes(file, magic, 4) || std::memcmp(magic, "VST3", 4) != 0 || !ReadInt32(file, version) ||
        !ReadBytes(file, classIdText, 32) || !ReadInt64(file, listOffset))
        return std::nullopt;
    // A class id text of another form leaves the id all zero, as the SDK's reader does.
    if (auto classId = Steinberg::FUID::fromSdkText(std::string_view(classIdText, 32)))
        list.mClassId = *classId;
    // A list past the end is no list: a seek there would succeed and only the read would fail.
    if (listOffset <= 0 || listOffset > list.mFileSize || !SeekTo(file, listOffset))
        return std::nullopt;

    std::int32_t count = 0;
    if (!ReadBytes(file, magic, 4) || std::memcmp(magic, "List", 4) != 0 || !ReadInt32(file, count))
        return std::nullopt;
    // The count is only an upper limit. A list that announces 5 entries but ends within the fourth
    // keeps three, and a count of 0 or less keeps none, which is refused below.
    for (std::int32_t i = 0; i < count && i < kMaxPresetChunks; ++i) {
        TPresetChunk chunk;
        if (!ReadBytes(file, chunk.mId, 4) || !ReadInt64(file, chunk.mOffset) || !ReadInt64(file, chunk.mSize))
            break;
        list.mChunks.push_back(chunk);
    }
    if (list.mChunks.empty())
        return std::nullopt;
    return list;
}

} // namespace NVst3

namespace {

TDeviceIdsByGlob &DeviceIdsByGlob() {
    // Constructed at first use, so the lookup can be installed whatever the order of static
    // initialisation.
    static TDeviceIdsByGlob lookup;
    return lookup;
}

// The meta information of the "Info" chunk, when the chunk lies within the file and can be read.
std::optional<TVst3PresetMetaInfo> ReadInfoChunk(std::FILE *file, const NVst3::TPresetChunkList &list) {
    const std::optional<NVst3::TChunkExtent> info = NVst3::SInfoChunkExtent(list);
    if (!info || !NVst3::SeekTo(file, info->mOffset))
        return std::nullopt;
    const auto size = static_cast<std::size_t>(info->mSize);
    auto buffer = std::make_unique<char[]>(size);
    if (std::fread(buffer.get(), 1, size, file) != size)
        return std::nullopt;
    // The parser reads the buffer in place, so the buffer has to live until this call returns.
    return SReadVst3PresetMetaInfo(buffer.get(), info->mSize);
}

} // namespace

// An empty function removes the table again, and DeviceTypeFromLibrary then answers 0.
void SSetDeviceIdsByGlob(TDeviceIdsByGlob lookup) { DeviceIdsByGlob() = std::move(lookup); }

std::int32_t TVst3PresetMetadataReader::DeviceTypeFromLibrary(const Steinberg::FUID &classId) {
    const TDeviceIdsByGlob &lookup = DeviceIdsByGlob();
    if (!lookup)
        return 0;
    // No star follows the class id, so a matching device id has to end with it. The first valid
    // match decides the type.
    const TString pattern = TString("*vst3*") + zorvant::vst3::classIdText(classId);
    for (const TString &id : lookup(1, pattern)) {
        const std::string text = id.ToStdString();
        if (text.empty())
            continue;
        if (ol::isValidDeviceId(text))
            return ol::deviceTypeOf(text);
    }
    return 0;
}

ol::MetadataChanges TVst3PresetMetadataReader::ReadMetadata(const zorvant::filesystem::path &path) {
    ol::MetadataChanges changes;
    // Recorded before the file is opened, so that the early returns below carry them too.
    changes.deleteAllTransientKeys();
    changes.mMdVersion = GetVersion();

    std::unique_ptr<std::FILE, NVst3::TFileCloser> file(std::fopen(path.u8string().c_str(), "rb"));
    if (!file) {
        // errno is taken before the logging calls, which may change it.
        const std::error_code error(errno, std::system_category());
        zorvant::logging::openLine(zorvant::logging::kSpdlogErr, zorvant::logging::defaultCategory())
            << "Failed to extract metadata for file " << path << ": " << error.category().name() << ":"
            << error.value();
        return changes;
    }
    const std::optional<NVst3::TPresetChunkList> list = NVst3::SReadPresetChunkList(file.get());
    if (!list)
        return changes;

    std::int32_t type = 0;
    // Once the chunk was parsed, anything without an instrument sub-category counts as an audio
    // effect, even when the sub-categories are empty; the table is then not asked.
    if (const std::optional<TVst3PresetMetaInfo> info = ReadInfoChunk(file.get(), *list))
        type = zorvant::vst3::hasInstrumentSubCategory(std::string_view(info->mSubCategories))
                   ? ol::kInstrumentDeviceType
                   : ol::kAudioEffectDeviceType;
    if (type == 0)
        type = DeviceTypeFromLibrary(list->mClassId);

    // The type may still be 0 here. The device id is written all the same, and only "DvTy" is left
    // out.
    const std::string id = ol::makeDeviceId(zorvant::vst3::kDeviceVendor, zorvant::vst3::deviceName(list->mClassId),
                                            static_cast<ol::DeviceType>(type), "");
    const std::string withName = ol::deviceIdWithNameParameter(id);
    changes.deleteAllFor(ol::keyId("DvId")).addStringValue(ol::keyId("DvId"), withName);
    changes.deleteAllFor(ol::keyId("DvCI")).addStringValue(ol::keyId("DvCI"), withName);
    if (type != 0)
        changes.deleteAllFor(ol::keyId("DvTy"))
            .addStringValue(ol::keyId("DvTy"), SDeviceTypeDisplayName(type).ToStdString());
    return changes;
}

void SRegisterVst3PresetMetadataReader() {
    TMetadataReaderRegistry::Instance().RegisterReader(new TVst3PresetMetadataReader(), kVst3PresetFileType);
}
