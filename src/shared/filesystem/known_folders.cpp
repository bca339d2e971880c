/*
 * Turns a folder id into a path taken from the environment and, on request, creates the folder.
 * The helpers answer with an optional, and known_folder_path alone turns an empty one into an
 * error code. The environment is read again on each call, so a changed variable takes effect at
 * once. temp_directory_path does not go through the ids: it has a fixed fallback and creates its
 * folder without being asked.
 */
#include "shared/filesystem/known_folders.h"

#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/string/case_mapping.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>

namespace zorvant::filesystem {

namespace {

// The variable's value as an absolute path; nothing when it is unset, empty, relative or not UTF-8.
std::optional<path> absoluteFromEnvironment(const char *name) {
    const char *value = std::getenv(name);
    if (!value || !*value) {
        return std::nullopt;
    }
    // Text that is not UTF-8 makes the conversion throw; swallowing that lets a broken variable
    // count as unset, so the callers go on to their defaults.
    try {
        path p = u8path(value);
        if (p.is_absolute()) {
            return p;
        }
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// $HOME joined with the relative default, or the variable when it is set to an absolute path.
std::optional<path> xdgFolder(const char *variable, std::u16string_view belowHome) {
    if (auto fromVariable = absoluteFromEnvironment(variable)) {
        return fromVariable;
    }
    // With XDG_CACHE_HOME=cache, which is relative, and HOME=/home/u, the cache folder becomes
    // /home/u/.cache.
    if (auto home = absoluteFromEnvironment("HOME")) {
        return *home / path(belowHome);
    }
    return std::nullopt;
}

// The Documents folder as the desktop's user-dirs.dirs names it: XDG_DOCUMENTS_DIR="$HOME/..." or an
// absolute path, between double quotes. Nothing when the file or the line is missing.
std::optional<path> documentsFromUserDirs(const path &home) {
    const std::optional<path> config = xdgFolder("XDG_CONFIG_HOME", u".config");
    if (!config) {
        return std::nullopt;
    }
    // If the file cannot be opened, the first getline fails and the loop is skipped, which ends in
    // nullopt.
    std::ifstream file(to_display_utf8(*config / path(u"user-dirs.dirs")));
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    std::string line;
    while (std::getline(file, line)) {
        // rfind from position 0 is a prefix test, so commented or indented lines do not match. A
        // line holding just the key ends in the opening quote; the size test rejects it before the
        // subtraction below can wrap around.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        // The key has 19 characters. XDG_DOCUMENTS_DIR="$HOME/Docs" has 30, so 30 - 19 - 1 = 10
        // are taken: $HOME/Docs. Cutting the 6 of "$HOME/" then leaves Docs to join to home.
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        try {
            if (value.rfind("$HOME/", 0) == 0) {
                return home / u8path(value.substr(6));
            }
            path p = u8path(value);
            if (p.is_absolute()) {
                return p;
            }
        } catch (const std::exception &) {
        }
    }
    return std::nullopt;
}

std::optional<path> documentsFolder() {
    if (auto fromVariable = absoluteFromEnvironment("XDG_DOCUMENTS_DIR")) {
        return fromVariable;
    }
    const std::optional<path> home = absoluteFromEnvironment("HOME");
    if (!home) {
        return std::nullopt;
    }
    if (auto fromUserDirs = documentsFromUserDirs(*home)) {
        return fromUserDirs;
    }
    return *home / path(u"Documents");
}

// Needs no HOME and does not come back empty. For "share:/opt/share:/usr/share" the relative first
// entry is passed over and /opt/share is returned.
std::optional<path> programDataFolder() {
    if (const char *dirs = std::getenv("XDG_DATA_DIRS")) {
        std::string_view list(dirs);
        while (!list.empty()) {
            const size_t colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            try {
                path p = u8path(entry);
                if (p.is_absolute()) {
                    return p;
                }
            } catch (const std::exception &) {
            }
            // Without a further colon the entry was the whole rest, so the list is emptied to end
            // the loop.
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    return path(u"/usr/local/share");
}

std::optional<path> folderOf(known_folder id) {
    switch (id) {
    case known_folder::documents:
        return documentsFolder();
    case known_folder::roaming_app_data:
        return xdgFolder("XDG_CONFIG_HOME", u".config");
    case known_folder::local_app_data:
        return xdgFolder("XDG_DATA_HOME", u".local/share");
    case known_folder::cache:
        return xdgFolder("XDG_CACHE_HOME", u".cache");
    case known_folder::state:
        return xdgFolder("XDG_STATE_HOME", u".local/state");
    case known_folder::fonts:
        if (auto data = xdgFolder("XDG_DATA_HOME", u".local/share")) {
            return *data / path(u"fonts");
        }
        return std::nullopt;
    case known_folder::program_data:
        return programDataFolder();
    }
    return std::nullopt;
}

} // namespace

path known_folder_path(known_folder id, std::error_code &ec, known_folder_flags flags) {
    const std::optional<path> folder = folderOf(id);
    if (!folder) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return path();
    }
    ec.clear();
    // Only the create bit is tested; dont_verify has no effect of its own.
    if ((uint32_t(flags) & uint32_t(known_folder_flags::create)) != 0) {
        create_directories(*folder, ec);
        if (ec) {
            return path();
        }
    }
    return *folder;
}

path documents_folder_path(std::error_code &ec) { return known_folder_path(known_folder::documents, ec); }

path roaming_app_data_path(std::error_code &ec) { return known_folder_path(known_folder::roaming_app_data, ec); }

path temp_directory_path(std::error_code &ec) {
    // A relative TMPDIR is treated like an unset one.
    const path folder = absoluteFromEnvironment("TMPDIR").value_or(path(u"/tmp"));
    create_directories(folder, ec);
    if (ec) {
        return path();
    }
    return folder;
}

path without_lnk_extension(const path &p) {
    path result = native_form(p);
    // Only this copy is lower-cased, so the result keeps its case: Tool.LNK becomes Tool.
    const path extension(string::to_lower(result.extension().native()));
    if (extension.compare(path(u".lnk")) == 0) {
        result.replace_extension();
    }
    return result;
}

} // namespace zorvant::filesystem
