#pragma once
// The scanner's own descriptors (the library and its companions, the log file, the crash record, the
// host link, standard output and error), noted by what they name, so that a change that plug-in code
// made to one of them (closed, or another file put in its place with dup2) is found before anything
// more is written through it. Standard output and error are put back from copies kept for them; any
// other change is reported, since the file behind it cannot be reopened as it was.
//
// The notes live in fixed-size arrays: nothing is allocated once a descriptor is noted, so the checks
// may run after every call into plug-in code, and close_own_descriptors in a forked child.

namespace zorvant::platform {

// As many descriptors as are noted at most; a note beyond them is dropped.
inline constexpr int kMostOwnDescriptors = 64;

// Notes the descriptor as one of the program's own, naming the file it names now (its device and
// inode). A program's own descriptor goes to no program that a child of it runs: one above standard
// error is made close-on-exec. Standard output and error get a copy each, kept close-on-exec at a high
// number, from which they are put back. False when the descriptor is not open or no place is left.
// A descriptor whose user checks it before every write itself (the crash record's, from the fault
// handler) is noted unchecked: it is closed in forked copies, and changed_own_descriptor passes it by.
bool note_own_descriptor(int descriptor, bool checked = true) noexcept;
// For a descriptor the program closes or replaces itself, before it does.
void forget_own_descriptor(int descriptor) noexcept;

// Puts back standard output and error where they changed; the first other noted descriptor that no
// longer names what it named, or -1 when none changed. Every such descriptor then names /dev/null, so
// that nothing the program still writes through it reaches the file that plug-in code put there. A
// standard stream whose kept copy is gone too cannot be put back and is reported as well. Safe to call
// after every call into plug-in code.
int changed_own_descriptor() noexcept;

// Closes every noted descriptor but standard output and error, and the copies kept of those two: in a
// copy of the process that plug-in code forked, so that the copy cannot write the program's files.
void close_own_descriptors() noexcept;
// Has every child that the process forks from now on run close_own_descriptors before the fork
// returns in it. Registered once however often it is called.
void close_own_descriptors_in_forked_children() noexcept;

} // namespace zorvant::platform
