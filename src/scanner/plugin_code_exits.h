#pragma once
// An exit from plug-in code ends the run as that module's crash, with exit code 1: exit, _exit, _Exit
// and quick_exit on a thread that runs its code or called from its code, the C library's own exit
// and quick_exit on such a thread, and pthread_exit on the thread that calls into the module.

#include <optional>

namespace NPlugins {

// Called by the scanner's exit, _exit, _Exit and quick_exit (plugin_code_interposers.cpp) before they
// do what the C library's do; the module is told by the calling thread's owner or else by the
// caller's address. In a copy of the process that plug-in code forked, every exit ends the copy at
// once, without the scanner's atexit handlers; exit (flushesStdio) flushes the copy's stdio first.
void SEndRunIfPluginCodeExits(int status, const void *caller, bool flushesStdio = false) noexcept;

// The observer of the exits that pass the scanner's own (zorvant::platform::observe_process_exits):
// the C library's exit or quick_exit (status empty), or the return from main.
void SEndRunIfPluginCodeEndsTheProcess(std::optional<int> status) noexcept;

// pthread_exit in a call into plug-in code, whose unwinding callPluginCode stops: the check cannot go
// on without its thread.
[[noreturn]] void SEndRunAsPluginThreadExit() noexcept;

} // namespace NPlugins
