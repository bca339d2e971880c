#pragma once
// The module being checked, which a crash or an exit of plug-in code in the meantime spares or
// blames (plugin_fault_observer.h): set from before its row is written until its check ends.

#include <cstdint>

namespace NPlugins {

// The check of one candidate, from before its module's row is written until the check ends. Before
// SNoteCandidateModule no module is checked. The first one starts the hang guard and watching the exits
// that pass the scanner's own exit functions.
class TCandidateCheckScope {
public:
    TCandidateCheckScope() noexcept;
    ~TCandidateCheckScope();
    TCandidateCheckScope(const TCandidateCheckScope &) = delete;
    TCandidateCheckScope &operator=(const TCandidateCheckScope &) = delete;
};

// Inside the transaction that writes the candidate's row, before its commit, so that a crash of another
// module's code from then on spares this one; nothing outside a candidate's check.
void SNoteCandidateModule(std::int32_t moduleId, std::int32_t scanState) noexcept;

// The check of one module, from its load to its unload, in state 0 or, while it is retried, 4. Only its
// code runs between the first put-back of the process state (SPutBackRunProcessState, before its rows
// are written) and the scope's end (after its unload, with the second), so that the process-wide state
// is put back twice per module rather than after every call.
class TModuleCheckScope {
public:
    TModuleCheckScope(std::int32_t moduleId, std::int32_t scanState) noexcept;
    ~TModuleCheckScope();
    TModuleCheckScope(const TModuleCheckScope &) = delete;
    TModuleCheckScope &operator=(const TModuleCheckScope &) = delete;
};

// The module being checked, 0 when none is; safe in a signal handler.
std::int32_t SCheckedModuleId() noexcept;

struct TCheckedModuleNote {
    std::int32_t mModuleId = 0;
    std::int32_t mScanState = 0;
};

// For the record of a run that ends as a crash: the module being checked and its state, read once the
// library's commits are closed to the run (SHoldWhileTheRunEndsAsCrash), so that a row committed as
// unfinished is always the one the record names. Safe in a signal handler.
TCheckedModuleNote SFreezeCheckedModule() noexcept;

// The library's commit gate (SSetCommitGate), and the last step before the scan is reported done: once
// the run ends as a crash, or another thread has claimed the process's end, the thread waits there for
// the end. The module is noted before the gate is passed and the gate is closed before the module is
// read, both sequentially consistent, so that either the commit waits or the record names the noted
// module.
void SHoldWhileTheRunEndsAsCrash() noexcept;

} // namespace NPlugins
