#pragma once
// The metadata reader of VST3 preset files (".vstpreset", file type 68): it tells the library which
// plug-in class a preset belongs to, as the class's device id, and whether that class is an
// instrument or an audio effect. The type comes from the preset's "Info" chunk, else from the
// plug-in table of the library.
//
// The preset is read by our own reader of the published layout: the 48-byte header ("VST3", version,
// the class id as 32 hex characters, the offset of the chunk list) and the chunk list ("List", a
// count, entries of a chunk id, an offset and a size).

#include "platform/vst3_class_id.h"
#include "shared/base/TString.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace NVst3 {

struct TPresetChunk {
    char mId[4] = {};
    std::int64_t mOffset = 0;
    std::int64_t mSize = 0;
};

struct TPresetChunkList {
    Steinberg::FUID mClassId;
    std::vector<TPresetChunk> mChunks;
    // The file's length, the bound of every chunk.
    std::int64_t mFileSize = 0;

    // The first entry of the id, or null.
    const TPresetChunk *Find(const char (&id)[5]) const;
};

// The SDK reader keeps at most this many entries.
inline constexpr std::int32_t kMaxPresetChunks = 128;
// Meta information is a few kilobytes of XML; a larger "Info" chunk is not read.
inline constexpr std::int64_t kMaxInfoChunkSize = 16 * 1024 * 1024;

// The bytes of the "Info" chunk that are read: its offset and its size, the size taken as a 32-bit
// number as the SDK's reader takes it.
struct TChunkExtent {
    std::int64_t mOffset = 0;
    std::int32_t mSize = 0;
};

// The extent of the list's first "Info" chunk; nothing when there is none, when its size is 0 or
// less or above kMaxInfoChunkSize, or when the file does not hold all of its bytes.
std::optional<TChunkExtent> SInfoChunkExtent(const TPresetChunkList &list);

// Header and chunk list of an open file; nothing when the file is no preset (no "VST3", a list
// offset of 0 or less or past the end, no "List", not one whole entry).
std::optional<TPresetChunkList> SReadPresetChunkList(std::FILE *file);

} // namespace NVst3

class TVst3PresetMetadataReader : public TMetadataReader {
public:
    static constexpr std::int32_t kVersion = 3;

    std::int32_t GetVersion() override { return kVersion; }
    zorvant::oxil_library::MetadataChanges ReadMetadata(const zorvant::filesystem::path &path) override;

    // The device type of the class as the plug-in table knows it; 0 when the library holds no valid
    // identifier of the class.
    static std::int32_t DeviceTypeFromLibrary(const Steinberg::FUID &classId);
};

// The plug-in table's query (IFileSystemPlugins::DeviceIdsByGlob): the device ids of the classes
// whose id matches the GLOB pattern, for the processor mask. The front end installs it when it opens
// the database; without it the library knows no class.
using TDeviceIdsByGlob = std::function<std::vector<TString>(std::int32_t processorMask, const TString &pattern)>;
void SSetDeviceIdsByGlob(TDeviceIdsByGlob lookup);

// Registers a new preset reader for file type 68, replacing any reader of that type; called by the
// entry point at start-up. The orderly exit's SClearMetadataReaders releases it.
void SRegisterVst3PresetMetadataReader();

inline constexpr std::int32_t kVst3PresetFileType = 68;
