#pragma once
// Which threads of the process were born while a call into owned code lasted, however they were started
// (the C library's pthread_create reached past the program's own, a clone), and which are the program's
// own. After a call the census looks whether anything was born in the PID namespace since its last
// look (the namespace's last given id, which thread ids come from too), and then whether the number of
// the process's threads changed or a thread told its end (one born as another ended leaves the number),
// and judges each new thread by who could have started it. thread_owner.h's current_thread_owner reads
// what it found.
//
// The threads of the first look, made before any owned code runs, and those that the program's own
// threads start through its own pthread_create outside owned code are the program's own. A new thread
// that nothing told the census of is judged by the owners that could have started it: while threads of
// other owners live (past their own calls), by them first (one such owner is the suspect; of two or
// more it is nobody's); else by the owner of the call it was born in (its start time is not before the
// call's); else it is nobody's. Each new thread that is not the program's own is asked by a signal to
// give itself an alternate signal stack, so that a stack overflow on it still reaches the fault handler.

#include <cstddef>
#include <cstdint>

namespace zorvant::platform {

// A call into owned code of the owner (not 0) begins or ends, on the one thread that calls into owned
// code: threads born from its beginning can be its.
void begin_owned_call(std::int64_t owner) noexcept;
void end_owned_call() noexcept;
// The owner of the call into owned code under way, 0 for none. Safe in a signal handler.
std::int64_t owned_call_under_way() noexcept;

// Looks at the threads outside a call: new ones were born between calls, and are judged by the owners
// whose threads live. The first look finds the program's own threads: make it before owned code runs.
void note_threads() noexcept;

// After a call into owned code of the owner: every new thread is judged, the call's owner among the
// suspects. Costs one system call when nothing was born in the namespace since the last look, three
// when only other processes were born. In a copy of the process that the call forked nothing is looked
// at, and the copy is told.
enum class process_after_call { the_same, forked_copy };
process_after_call adopt_threads_started_during_call(std::int64_t owner) noexcept;

// How many threads the census knows at once; more go unowned.
inline constexpr std::size_t kMaxKnownThreads = 1024;

// Whether the threads were ever looked at.
bool threads_listed() noexcept;

// The owner the census found for the thread of this kernel id, 0 for none (the program's own, or
// nobody's). Safe in a signal handler.
std::int64_t adopted_thread_owner(std::uint32_t thread) noexcept;

// Whether the thread of this kernel id is one of the program's own: any thread before the first look.
// Safe in a signal handler.
bool is_program_thread(std::uint32_t thread) noexcept;

// A thread that the program's own pthread_create started, told by the thread itself as it begins,
// before it runs what it was started for: it is the owner's (not 0), else the program's own when a
// thread of the program's own started it, else nobody's. What it tells replaces what the census judged.
void note_started_thread(std::uint32_t thread, std::int64_t owner, bool program) noexcept;

// Such a thread tells its end as its start routine returns or pthread_exit unwinds it: it started no
// thread born later.
void note_started_thread_end(std::uint32_t thread) noexcept;

// Whether a thread of the owner (started by its code, or adopted for it) is alive now. Call it where
// no call of another owner's run is under way.
bool owner_has_live_threads(std::int64_t owner) noexcept;

} // namespace zorvant::platform
