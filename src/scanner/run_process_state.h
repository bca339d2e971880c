#pragma once
// The state that calls into plug-in code put back during a module's check: the process-wide state and
// the checking thread's as the run found them before its first check, noted once for all the calls of
// the run's checks (a shell module's reading makes thousands); each check leaves them as they were.

#include "platform/interval_timers.h"
#include "platform/process_state_parts.h"
#include "platform/thread_state_guard.h"

namespace NPlugins {

// At the start of a module's check, on the thread that checks; the process-wide state is noted when
// the first check of the run begins.
void SNoteModuleCheckState() noexcept;
// At the end of the module's check.
void SForgetModuleCheckState() noexcept;

// Puts back the process-wide state as the run found it, with the checking thread's alternate signal
// stack (SActOnProcessStateReport), and checks the library's locks (library_locks.h). On the checking
// thread.
void SPutBackRunProcessState() noexcept;

// The calling thread's state as the run's checks found it; null outside a check and on threads other
// than the checking one.
zorvant::platform::thread_state_guard *SCheckingThreadStateGuard() noexcept;

// The interval timers as the run found them, which a call stops before it unblocks their signals;
// null before the first check.
zorvant::platform::interval_timers *SRunIntervalTimers() noexcept;

// What plug-in code changed of the process: each part put back, fully or in part, is logged once per
// check; a part that could not be put back ends the run as the module's crash.
void SActOnProcessStateReport(const zorvant::platform::process_state_report &report) noexcept;

} // namespace NPlugins
