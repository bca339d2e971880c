#pragma once
// The system calls under the framework's file device (streams/LFile) on UTF-8 system paths and
// descriptors: opening for reading or update, the exclusive creation of a safe save's temporary
// file, sizes, modification times, byte locks and the write probe. The buffered stream on top of
// a descriptor is the C library's and stays with the device.

#include <cstdint>
#include <optional>
#include <string>

namespace zorvant::platform {

// Descriptors are opened close-on-exec. A folder opens as no file: -1 with errno EISDIR.
int open_for_reading(const std::string &path);
// Read and write; a missing file is created empty, an existing one keeps its contents.
int open_for_update(const std::string &path);
// A new file that did not exist before (O_EXCL): -1 with errno EEXIST when the name is taken. The
// umask narrows the mode unless exact_mode is set.
int create_new_file(const std::string &path, unsigned mode, bool exact_mode);
void close_descriptor(int fd);
// A second descriptor of the same open file; -1 on failure.
int duplicate_descriptor(int fd);

// The permission bits of an existing file; none when it cannot be examined.
std::optional<unsigned> file_mode(const std::string &path);

// What a safe save finds at its target before it starts.
enum class SaveTarget { missing, writable, read_only, unknown };
// read_only: the owner may not write; unknown: the target cannot be examined for another reason
// than its absence.
SaveTarget save_target_state(const std::string &path);

// The path exists and is no folder.
bool exists_as_file(const std::string &path);

// 0 or the errno value.
int sync_descriptor(int fd);
int truncate_descriptor(int fd, std::int64_t length);
std::optional<std::int64_t> descriptor_size(int fd);
std::optional<std::int64_t> file_size(const std::string &path);

// Seconds since 1970 of the last write, truncated toward zero (also before 1970). With flush, the
// file's data go to the disk first, so that the time is the one the data will keep.
std::optional<std::int64_t> modification_seconds(const std::string &path, bool flush);
// Sets only the last-write time of an existing file (not a folder); nothing happens otherwise.
void set_modification_seconds(const std::string &path, std::int64_t seconds);

// One-byte locks at the descriptor's current offset. Open-file-description locks, so that another
// descriptor of this process sees the lock as another process does. A descriptor open for reading
// only can take a shared lock alone.
enum class ByteLock { shared, exclusive, unlock };
bool set_byte_lock(int fd, ByteLock kind);

// Opens the file for appending (creating it empty when missing) and closes it again: whether both
// succeed.
bool can_open_for_appending(const std::string &path);

} // namespace zorvant::platform
