#pragma once
// Files of crash records beside a library, one line per crash, each held by the run that writes into it
// or settles it: an flock on the file's descriptor for as long as that run lives, given up by the kernel
// when it ends however it ends. A file that no live run holds is one a run left behind, to be read by the
// next, whatever process ids have come back since. Only regular files are opened, without following a
// symbolic link and without waiting: a FIFO would hold a fault handler or a reader, and opening a device
// can have effects of its own.

#include "platform/file_identity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvant::platform {

// What is under a name, the name itself examined (a symbolic link is no regular file).
enum class record_file { missing, empty, written, other };
record_file record_file_kind(const char *path) noexcept;

// A record file held through its descriptor, and the file it named when it was taken: a descriptor that
// no longer names that file (plug-in code closed it, or put another file in its place) is not written
// through.
struct held_record_file {
    int descriptor = -1;
    file_identity identity;
    // The file's last write when it was taken, in nanoseconds.
    std::int64_t written_at = 0;

    bool held() const noexcept { return descriptor >= 0; }
};

// The file a fault handler appends to, held for appending for the run's life: the regular file under the
// name when it is empty and no live run holds it, created when the name is free (only created, with
// new_only). Its descriptor is moved above the soft descriptor limit where the hard limit leaves room,
// else high below it, out of reach of plug-in code that closes every descriptor it can count. Nothing is held when
// the name is taken otherwise or a step fails. The caller looks at what has the name first
// (record_file_kind): opening a device can have effects of its own.
enum class record_open { empty_or_new, new_only };
held_record_file hold_record_file_for_appending(const char *path, record_open how) noexcept;
// A new file created under the name and held, for records to be written into before it is given up;
// nothing when the name is taken.
held_record_file create_record_file(const char *path) noexcept;
// A file that no live run holds, held for reading until it is given up; nothing when a live run holds
// it or it is no regular file.
held_record_file take_record_file(const char *path) noexcept;

// Appends the text in one write, so that a line of at most PIPE_BUF bytes lands whole, when the
// descriptor still names the file held; false otherwise or when not all of it was written. Safe in a
// signal handler.
bool append_record(const held_record_file &file, std::string_view text) noexcept;
// Writes all of the text and puts it on disk, and gives the file the given time of last write (the
// newest of the records it holds), so that files sort by the age of their records.
bool write_records(const held_record_file &file, std::string_view text, std::int64_t written_at) noexcept;
// The end of the file: its last lines within limit bytes, a line cut by the limit left out (the newest
// lines are the ones that count). False when it cannot be read.
bool read_record_file_end(const held_record_file &file, std::size_t limit, std::string &text);

// Takes the file's name away while it is held, when the name still names it.
void remove_record_file(const char *path, const held_record_file &file) noexcept;
// Closes the descriptor, which gives the file up, when it still names the file.
void give_up_record_file(held_record_file &file) noexcept;

} // namespace zorvant::platform
