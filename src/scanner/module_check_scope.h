#pragma once
// The module being checked, which a crash or an exit of plug-in code in the meantime spares or
// blames (plugin_fault_observer.h): set from before its row is written until its check ends.

#include <cstdint>

namespace NPlugins {

// The check of one candidate, from before its module's row is written until the check ends. Before
// SNoteCandidateModule no module is checked. The first one starts watching the exits that pass the
// scanner's own exit functions.
class TCandidateCheckScope {
public:
    TCandidateCheckScope() noexcept;
    ~TCandidateCheckScope();
    TCandidateCheckScope(const TCandidateCheckScope &) = delete;
    TCandidateCheckScope &operator=(const TCandidateCheckScope &) = delete;
};

// Just before the commit that writes the candidate's row, so that a crash of another module's code
// before it spares this one; nothing outside a candidate's check.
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

// The module being checked and the state it holds, 0 when none is; safe in a signal handler.
std::int32_t SCheckedModuleId() noexcept;
std::int32_t SCheckedModuleState() noexcept;

} // namespace NPlugins
