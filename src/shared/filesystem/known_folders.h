#pragma once
// The user's and the system's well-known folders and the temporary folder. On this platform they are
// the XDG base directories, each from its environment variable when that holds an absolute path, else
// its default below $HOME. Without a usable HOME the answer is the empty path with an error, never a
// folder relative to wherever the program happens to run.

#include "shared/filesystem/path.h"

#include <cstdint>
#include <system_error>

namespace zorvant::filesystem {

enum class known_folder {
    documents,        // XDG_DOCUMENTS_DIR, else as user-dirs.dirs names it, else $HOME/Documents
    roaming_app_data, // XDG_CONFIG_HOME, else $HOME/.config
    local_app_data,   // XDG_DATA_HOME, else $HOME/.local/share
    cache,            // XDG_CACHE_HOME, else $HOME/.cache
    state,            // XDG_STATE_HOME, else $HOME/.local/state
    fonts,            // the user's fonts: local_app_data/fonts
    program_data,     // the first absolute folder of XDG_DATA_DIRS, else /usr/local/share
};

enum class known_folder_flags : uint32_t {
    dont_verify = 0x4000, // the path only; the folder may not exist
    create = 0x8000,      // the folder is made with its missing parents
};

// The folder, made first when flags say create. No usable HOME (or, for the variables of their own, a
// relative value that is ignored as the XDG rules say): the empty path with no_such_file_or_directory.
path known_folder_path(known_folder id, std::error_code &ec,
                       known_folder_flags flags = known_folder_flags::dont_verify);
path documents_folder_path(std::error_code &ec);
path roaming_app_data_path(std::error_code &ec);

// TMPDIR when it holds an absolute path, else "/tmp"; made when missing. A failure to make it gives
// the empty path with that error.
path temp_directory_path(std::error_code &ec);

// The native form of p without a final ".lnk" extension (in any case); other paths in native form.
path without_lnk_extension(const path &p);

} // namespace zorvant::filesystem
