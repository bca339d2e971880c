#pragma once
// A write to a pipe whose reader has gone. Windows fails such a write and the program goes on; Linux
// ends the process with SIGPIPE unless the signal is ignored. A host or a shell that stops reading
// the scanner's output must not end the scan, so the scanner ignores the signal from its start, and
// a write to the closed pipe fails with EPIPE like any other failed write.

namespace zorvant::platform {

// Ignores SIGPIPE for the whole process.
void ignore_broken_pipe_signal() noexcept;

// Whether SIGPIPE is ignored now.
bool broken_pipe_signal_ignored() noexcept;

} // namespace zorvant::platform
