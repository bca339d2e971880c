#include "platform/file_move.h"

#include "platform/file_copy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zorvant::platform {

int delete_file(const std::string &path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

int move_file_no_replace(const std::string &from, const std::string &to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EXDEV)
        return errno;
    // The Windows move with copy allowed keeps the file's times; the copy is on disk before the
    // source goes.
    const int error = copy_file_bytes(from, to, {.replace = false, .keepTimes = true, .flush = true});
    if (error != 0)
        return error;
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

} // namespace zorvant::platform
