#include "platform/file_move.h"

#include "platform/file_copy.h"
#include "platform/safe_replace.h"

#include <cerrno>
#include <unistd.h>

namespace zorvant::platform {

int delete_file(const std::string &path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

int move_file_no_replace(const std::string &from, const std::string &to) {
    const int renamed = rename_no_replace(from, to);
    if (renamed != EXDEV)
        return renamed;
    // The Windows move with copy allowed keeps the file's times; the copy is on disk before the
    // source goes.
    const int error = copy_file_bytes(from, to, {.replace = false, .keepTimes = true, .flush = true});
    if (error != 0)
        return error;
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

} // namespace zorvant::platform
