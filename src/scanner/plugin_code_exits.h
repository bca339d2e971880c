#pragma once
// An exit from plug-in code ends the run as that module's crash, with exit code 1: exit, _exit, _Exit
// and quick_exit called from its code or on a thread of its, the C library's own exit and quick_exit
// likewise, and pthread_exit on the thread that calls into the module. An exit is judged as a fault is:
// by the code that called it first, then by the thread's owner; on a thread that is not one of the
// scanner's own it is plug-in code's even where neither tells which module's.

#include <optional>

namespace NPlugins {

// Called by the scanner's exit, _exit, _Exit and quick_exit with the caller's return address. In a
// forked copy every exit ends the copy at once, without the scanner's atexit handlers; exit
// (flushesStdio) flushes the copy's stdio first, as the C library's.
void SEndRunIfPluginCodeExits(int status, const void *caller, bool flushesStdio = false) noexcept;

// The observer of the exits that pass the scanner's own (zorvant::platform::observe_process_exits):
// the C library's exit, its quick_exit (no status) or the return from main.
void SEndRunIfPluginCodeEndsTheProcess(std::optional<int> status) noexcept;

// pthread_exit in a call into plug-in code, whose unwinding callPluginCode stops: the check cannot go
// on without its thread.
[[noreturn]] void SEndRunAsPluginThreadExit() noexcept;

} // namespace NPlugins
