#pragma once
// The scanner's own descriptors (the library and its companions, the log file, the crash record, the
// host link, standard output and error), noted by what they name, so that a change that plug-in code
// made to one of them (closed, or another file put in its place with dup2) is found before anything
// more is written through it. Standard output and error are put back from copies kept for them; any
// other change is reported, since the file behind it cannot be reopened as it was.

namespace zorvant::platform {

// Notes the descriptor as one of the program's own, naming the file it names now.
void note_own_descriptor(int descriptor) noexcept;
void forget_own_descriptor(int descriptor) noexcept;

// Puts back standard output and error where they changed; the first other noted descriptor that no
// longer names what it named, or -1 when none changed. Safe to call after every call into plug-in code.
int changed_own_descriptor() noexcept;

// Closes every noted descriptor: in a copy of the process that plug-in code forked, so that the copy
// cannot write the program's files.
void close_own_descriptors() noexcept;

} // namespace zorvant::platform
