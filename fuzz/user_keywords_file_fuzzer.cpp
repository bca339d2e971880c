// The user keywords file on any bytes: the file is the user's and may hold anything. What the library
// reads of it are valid keyword paths only, none beginning with a blank; a crash, a sanitizer report
// or an exception is a finding, and so is a list that does not come back the same once saved and
// read again.

#include "library/KeywordPaths.h"
#include "library/UserKeywordsFile.h"
#include "shared/filesystem/path.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One file per process, left over between inputs and replaced by each.
const std::string &InputFile() {
    static const std::string name =
        (std::filesystem::temp_directory_path() / ("zrv-user-keywords-fuzz-" + std::to_string(::getpid()) + ".txt"))
            .string();
    return name;
}

struct TRemoveAtExit {
    ~TRemoveAtExit() { std::remove(InputFile().c_str()); }
} gRemoveAtExit;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    const zorvant::filesystem::path path = zorvant::filesystem::u8path(InputFile());
    const std::vector<TString> keywordPaths = SLoadUserKeywordsFile(path);
    for (const TString &keywordPath : keywordPaths) {
        if (!SIsValidKeywordPath(keywordPath) || keywordPath.View().front() == u' ')
            __builtin_trap();
    }
    SSaveUserKeywordsFile(path, keywordPaths);
    if (SLoadUserKeywordsFile(path) != keywordPaths)
        __builtin_trap();
    return 0;
}
