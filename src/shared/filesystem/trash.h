#pragma once
// Moving files and folders to the user's trash. On this platform the recycle bin is the
// freedesktop.org Trash of the user's data folder: the item goes to "<data>/Trash/files" and a
// ".trashinfo" file beside it in "<data>/Trash/info" records where it came from and when, so that
// the desktop's file manager can show and restore it.

#include "shared/filesystem/path.h"

#include <system_error>

namespace zorvant::filesystem {

// Virtual paths go to their filesystem's trash; real ones to the freedesktop.org Trash.
bool move_to_trash(const path &p, std::error_code &ec);

namespace detail {

// The home trash: $XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash; empty when neither is set.
path home_trash_folder();

// Every failure is io_error; nothing is left half-moved (the info file of a failed move is removed).
// An item whose name is taken in the trash is stored as "<name>-1", "<name>-2" and so on.
bool move_to_trash_shell(const path &p, std::error_code &ec);

// The absolute path as the "Path=" key of a .trashinfo file writes it: UTF-8, every byte but the
// unreserved ones and '/' percent-encoded.
std::string trash_info_path_text(const path &absolutePath);

} // namespace detail
} // namespace zorvant::filesystem
