#pragma once
// Copying a regular file by its bytes, for moves and copies that cross filesystems, where rename(2)
// and the kernel's in-place copy refuse two devices. Every such copy goes through here, so that a
// move across devices and a move on one device leave the same file behind.

#include <string>

namespace zorvant::platform {

struct FileCopyOptions {
    // An existing target is replaced; the copy is written under a temporary name in the target's
    // folder and renamed over it only when complete, so a failed copy leaves the old content.
    bool replace = false;
    // The target gets the source's access and modification times, as a move keeps them.
    bool keepTimes = false;
    // The copy is flushed to disk before it counts as done (a move removes the source after it).
    bool flush = false;
};

// 0 or the errno value (EINVAL for a source that is not a regular file). The target gets the
// source's mode; without replace an existing target fails with EEXIST. A failure leaves no partial
// target behind.
int copy_file_bytes(const std::string &from, const std::string &to, const FileCopyOptions &options);

// Whether a copy of the file into the folder crosses devices: the source is a regular file and the
// two lie on different devices (false when either cannot be examined).
bool crosses_devices(const std::string &from, const std::string &folder);

// Gives the target the source's access and modification times; best effort.
void copy_file_times(const std::string &from, const std::string &to);

} // namespace zorvant::platform
