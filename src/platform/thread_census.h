#pragma once
// Which threads of the process were born while a call into owned code lasted, however they were started
// (the C library's pthread_create reached past the program's own, a clone): the census lists the
// process's threads where it is told to and, after a call, adopts for the call's owner every thread it
// did not list before. thread_owner.h's current_thread_owner reads what was adopted.

#include <cstddef>
#include <cstdint>

namespace zorvant::platform {

// The threads the process has now are nobody's new ones: a thread born before this is not adopted by
// a later call. A program notes them where a run of calls of one owner begins; the first call notes
// them itself.
void note_threads() noexcept;

// After a call into owned code: every thread of the process that was born since the threads were last
// noted or listed (while the call lasted, or between it and the calls before it), however it was
// started, belongs to the call's owner from now on. Costs one system call when the number of threads
// did not change; a thread that is born while another one ends goes unseen.
void adopt_threads_started_during_call(std::int64_t owner) noexcept;

// How many threads can be adopted at once; more go unowned.
inline constexpr std::size_t kMaxAdoptedThreads = 1024;

// Whether the threads were ever listed.
bool threads_listed() noexcept;

// The owner that adopted the thread of this kernel id, 0 for none. Safe in a signal handler.
std::int64_t adopted_thread_owner(std::uint32_t thread) noexcept;

// A thread that owned code started through the program's own pthread_create, told by the thread
// itself as it begins: it is listed under its owner as the adopted ones are, so that the census knows
// every live thread of an owner.
void note_owned_thread(std::uint32_t thread, std::int64_t owner) noexcept;

// Whether a thread of the owner (started by its code, or adopted for it) is alive now. The threads
// are noted first (note_threads): call it where no call of another owner's run is under way.
bool owner_has_live_threads(std::int64_t owner) noexcept;

} // namespace zorvant::platform
