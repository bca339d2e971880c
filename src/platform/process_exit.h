#pragma once
// The last resort of the process: ending it at once, and crashing it on purpose. Both stay away
// from anything that could run code of the program again (no unwinding, no atexit handlers, no
// destructors of static objects), because they are called when that code can no longer be trusted.

namespace zorvant::platform {

// Ends the process with the exit code, skipping atexit handlers, static destructors and stdio
// flushing. Should the kernel ever return, the process stops at a trap instruction. It asks the
// kernel itself, so that a program that puts its own _exit in the C library's place does not see it.
[[noreturn]] void terminate_process(int exit_code) noexcept;

// exit and quick_exit of the C library, with their handlers, for a program that puts its own in
// their place.
[[noreturn]] void library_exit(int exit_code) noexcept;
[[noreturn]] void library_quick_exit(int exit_code) noexcept;

// Raises a genuine access violation (SIGSEGV from a write to an unmapped address) on the calling
// thread, so that crash handling sees the same fault as from a real bug. Aborts should a handler
// let execution continue.
[[noreturn]] void force_access_violation() noexcept;

} // namespace zorvant::platform
