#pragma once
// The last resort of the process: ending it at once, and crashing it on purpose. Both stay away
// from anything that could run code of the program again (no unwinding, no atexit handlers, no
// destructors of static objects), because they are called when that code can no longer be trusted.

#include <cxxabi.h>
#include <optional>

namespace zorvant::platform {

// Ends the process with the exit code, skipping atexit handlers, static destructors and stdio
// flushing. Should the kernel ever return, the process stops at a trap instruction. It asks the
// kernel itself, so that a program that puts its own _exit in the C library's place does not see it.
[[noreturn]] void terminate_process(int exit_code) noexcept;

// exit and quick_exit of the C library, with their handlers, for a program that puts its own in
// their place.
[[noreturn]] void library_exit(int exit_code) noexcept;
[[noreturn]] void library_quick_exit(int exit_code) noexcept;

// Runs the observer in the orderly ends of the process, also those that bypass a program's own exit
// and quick_exit: the C library's own calls of exit (errx, a library bound to the C library's exit
// directly) and the return from main. It learns the exit status, which quick_exit does not tell.
// Handlers registered later run before it (they run in reverse order), so register it once what the
// observer relies on exists. One observer for the process; false when the C library refuses, or when
// another observer was registered.
using exit_observer = void (*)(std::optional<int> status);
bool observe_process_exits(exit_observer observer) noexcept;

// The unwinding that pthread_exit starts on the calling thread: an exception that must not be
// swallowed (the C library aborts when a catch of it ends without rethrowing it).
using thread_exit_unwind = abi::__forced_unwind;

// Raises a genuine access violation (SIGSEGV from a write to an unmapped address) on the calling
// thread, so that crash handling sees the same fault as from a real bug. Aborts should a handler
// let execution continue.
[[noreturn]] void force_access_violation() noexcept;

} // namespace zorvant::platform
