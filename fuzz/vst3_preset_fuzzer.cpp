// The VST3 preset metadata reader on any bytes: the bytes are the preset file (one file of the
// process's own, rewritten for each input), read as the library reads it for a ".vstpreset"; the
// meta-information parser also reads the bytes as an "Info" chunk on their own. Refused input
// gives no metadata; a crash, a sanitizer report or an exception is a finding.

#include "scanner/TVst3MetainfoParser.h"
#include "scanner/TVst3PresetMetadataReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A file below the temporary folder, removed when the process ends.
class TPresetFile {
public:
    TPresetFile() {
        mPath = (std::filesystem::temp_directory_path() / "zrv-fuzz-XXXXXX.vstpreset").string();
        mDescriptor = ::mkstemps(mPath.data(), 10);
        if (mDescriptor < 0)
            std::abort();
    }
    ~TPresetFile() {
        ::close(mDescriptor);
        ::unlink(mPath.c_str());
    }
    void Write(const std::uint8_t *data, std::size_t size) {
        if (::ftruncate(mDescriptor, 0) != 0 || ::pwrite(mDescriptor, data, size, 0) != static_cast<ssize_t>(size))
            std::abort();
    }
    zorvant::filesystem::path Path() const { return zorvant::filesystem::u8path(mPath); }

private:
    std::string mPath;
    int mDescriptor = -1;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static TPresetFile file;
    file.Write(data, size);
    TVst3PresetMetadataReader reader;
    (void)reader.ReadMetadata(file.Path());
    if (size <= static_cast<std::size_t>(INT32_MAX))
        (void)SReadVst3PresetMetaInfo(data, static_cast<std::int32_t>(size));
    return 0;
}
