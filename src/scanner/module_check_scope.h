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

// The check of one module (loading, reading, writing its rows, unloading it) and the state it holds
// meanwhile: 0, or 4 while a module marked for retry is retried. The process-wide state is put back
// twice per module: by PutBackProcessState() before its rows are written, and after its unload, when
// the scope ends; between the two only the module's own code runs.
class TModuleCheckScope {
public:
    TModuleCheckScope(std::int32_t moduleId, std::int32_t scanState) noexcept;
    ~TModuleCheckScope();
    TModuleCheckScope(const TModuleCheckScope &) = delete;
    TModuleCheckScope &operator=(const TModuleCheckScope &) = delete;

    // What cannot be put back ends the run as the module's crash.
    void PutBackProcessState() const noexcept;
};

// The module being checked and the state it holds, 0 when none is; safe in a signal handler.
std::int32_t SCheckedModuleId() noexcept;
std::int32_t SCheckedModuleState() noexcept;

} // namespace NPlugins
