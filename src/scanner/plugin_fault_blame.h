#pragma once
// Whose crash it was. A fault whose instruction lies in a plug-in module's code is that module's,
// wherever it comes: in a call into the module, in a thread the module started, while it is unloaded
// (a destructor, an atexit handler), also after its check ended and while another module is being
// checked. Each module's code is noted when it is loaded, and its addresses are kept from later
// modules once it is unloaded. A fault whose instruction says nothing (a call through a null pointer,
// a fault inside the C library) is the module's whose code the faulting thread runs: the module being
// checked during a call into it, or the module whose code started the thread. The fault observer
// writes a crash record naming that module and the module being checked at that moment, so that the
// next run's settling blames the one and spares the other. A fault in the scanner's own code on its
// own threads leaves no record: the module being checked is judged as it always was, by the
// unfinished state it was left in.
//
// An exit from plug-in code (exit, _exit, _Exit, quick_exit on a thread that runs its code, or called
// from its code; the C library's own exit, which errx calls and a library bound to the C library
// directly reaches; pthread_exit on the thread that calls into the module) ends the run the same way,
// as that module's crash and with exit code 1, and so does plug-in code that changed the process
// beyond repair.

#include "platform/dynamic_module.h"
#include "platform/loaded_module_code.h"
#include "platform/process_state_guard.h"
#include "platform/signals.h"
#include "platform/thread_state_guard.h"

#include <cstdint>

namespace NPlugins {

// The check of one candidate, from before its module's row is written until the check ends. The
// module being checked is noted (SNoteCandidateModule) just before the commit that writes its row, so
// that a crash of another module's code in the meantime spares it; before that no module is checked.
// The first one starts watching the exits that pass the scanner's own exit functions.
class TCandidateCheckScope {
public:
    TCandidateCheckScope() noexcept;
    ~TCandidateCheckScope();
    TCandidateCheckScope(const TCandidateCheckScope &) = delete;
    TCandidateCheckScope &operator=(const TCandidateCheckScope &) = delete;
};

// The module whose row the candidate's check is about to commit, and the state it holds during the
// check; nothing outside a candidate's check.
void SNoteCandidateModule(std::int32_t moduleId, std::int32_t scanState) noexcept;

// The module whose check runs while the scope lasts (loading, reading, writing its rows and
// unloading it), and the state it holds meanwhile: 0, or 4 while a module marked for retry is
// retried.
//
// The process-wide state (process_state_guard.h) is noted once, when the first check of the run
// begins, and put back twice per module: CheckProcessState() before its rows are written, and again
// when the scope ends, after its unload. Between the two only the module's own code runs, so a
// process-wide change it made is found before the scanner writes anything through it, and none is
// left for the next module.
class TModuleCheckScope {
public:
    TModuleCheckScope(std::int32_t moduleId, std::int32_t scanState) noexcept;
    ~TModuleCheckScope();
    TModuleCheckScope(const TModuleCheckScope &) = delete;
    TModuleCheckScope &operator=(const TModuleCheckScope &) = delete;

    // Puts back what the module's code changed of the process-wide state; what cannot be put back ends
    // the run as its crash (SAccountForProcessState).
    void CheckProcessState() const noexcept;
};

// The calling thread's state as the module's check found it, taken when the scope begins; null
// outside a check and on threads other than the checking one.
zorvant::platform::thread_state_guard *SCheckedThreadState() noexcept;

// The process-wide state as the run found it before its first check, whose timers a call stops before
// it unblocks their signals; null before the first check.
zorvant::platform::process_state_guard *SRunProcessState() noexcept;

// The thread owner of the code a call into a plug-in runs (zorvant::platform::thread_owner_scope):
// the module being checked, or kUnknownPluginCode outside a check.
inline constexpr std::int64_t kUnknownPluginCode = -1;
std::int64_t SPluginCallOwner() noexcept;

// Notes the code of a library just loaded as that of the module being checked: the library's own
// file and every object its load brought into the process. What it gives goes to
// SKeepUnloadedModuleCodeReserved; nothing outside a check.
zorvant::platform::module_code SNoteLoadedModuleCode(const zorvant::platform::DynamicModule &library) noexcept;

// After the library of noted code has been unloaded.
void SKeepUnloadedModuleCodeReserved(const zorvant::platform::module_code &code) noexcept;

// The fault observer of the crash handling (SSetFaultObserver): runs inside the signal handler.
void SRecordPluginFault(const zorvant::platform::fault_info &fault) noexcept;

// What plug-in code changed of the process: each part put back, fully or in part, is logged once per
// check; a part that could not be put back ends the run as the module's crash.
void SAccountForProcessState(const zorvant::platform::process_state_report &report) noexcept;

// pthread_exit in a call into plug-in code, whose unwinding callPluginCode stops: the check cannot go
// on without its thread, so the run ends as the crash of the module whose code it was.
[[noreturn]] void SEndRunAsPluginThreadExit() noexcept;

// Called by the scanner's exit, _exit, _Exit and quick_exit before they do what the C library's do:
// an exit from plug-in code in the scanner's process, told by the calling thread's owner or else by
// the caller's address, ends the run as that module's crash instead. In a copy of the process that
// plug-in code forked, every exit ends the copy at once, without the scanner's atexit handlers; exit
// (flushesStdio) flushes the copy's stdio streams first, as the C library's does.
void SEndRunIfPluginCodeExits(int status, const void *caller, bool flushesStdio = false) noexcept;

} // namespace NPlugins
