#pragma once
// The crash records left beside a library, as the next settling finds them: every record file of the
// library ("<library>-plugin-crash.txt" and the numbered ones beside it), oldest (last written) first,
// the record file's own name after the others of its time.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace zrv_test {

inline std::vector<std::filesystem::path> crashRecordFiles(const std::filesystem::path &library) {
    const std::string record = library.filename().string() + "-plugin-crash.txt";
    std::vector<std::tuple<std::filesystem::file_time_type, bool, std::filesystem::path>> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(library.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name != record && name.rfind(record + ".", 0) != 0)
            continue;
        std::error_code timeError;
        found.emplace_back(std::filesystem::last_write_time(entry->path(), timeError), name == record, entry->path());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> files;
    for (const auto &[time, own, file] : found)
        files.push_back(file);
    return files;
}

// Their text, one file after the other.
inline std::string crashRecordsBeside(const std::filesystem::path &library) {
    std::string text;
    for (const std::filesystem::path &file : crashRecordFiles(library)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        text += content.str();
    }
    return text;
}

} // namespace zrv_test
