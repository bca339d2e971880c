#pragma once
// The VST3 scan's view of its plug-in format: load a candidate and read what its factory declares,
// and compute a candidate's fingerprint. The scan and the candidate check reach VST3 modules only
// through it, so their tests drive them with an adapter of their own.

#include "platform/vst3_abi.h"
#include "scanner/vst3_class_info.h"
#include "shared/filesystem/path.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace NVst3 {

// What a load yields; the module is already unloaded again.
struct TModuleInfo {
    // All zero when the factory does not give it.
    Steinberg::PFactoryInfo mFactoryInfo{};
    // In the factory's order.
    std::vector<zorvant::vst3::ClassInfo> mClasses;
};

class IModuleLoadAdapter {
public:
    virtual ~IModuleLoadAdapter() = default;
    // Empty when the candidate cannot be loaded.
    virtual std::optional<TModuleInfo> Load(const zorvant::filesystem::path &candidate) = 0;
    virtual std::string Fingerprint(const zorvant::filesystem::path &candidate, std::error_code &ec) = 0;
    // Whether the last Load that gave nothing failed for a reason of this machine, not of the module
    // (zorvant::platform::is_machine_load_failure): such a module is loaded again by the next run.
    virtual bool LastLoadFailureCameFromTheMachine() const { return false; }
};

class TModuleLoadAdapter final : public IModuleLoadAdapter {
public:
    // A candidate that cannot be loaded, or whose factory throws while it is read, is reported on
    // "cerr" as "Failed to load plugin: " and the reason.
    std::optional<TModuleInfo> Load(const zorvant::filesystem::path &candidate) override;
    // ModuleFingerprint of the candidate.
    std::string Fingerprint(const zorvant::filesystem::path &candidate, std::error_code &ec) override;
    // Only a module file that could not be found in its bundle's folders, or that dlopen could not
    // open, can fail for the machine; what plug-in code did or threw is the module's own.
    bool LastLoadFailureCameFromTheMachine() const override { return mLastFailureFromTheMachine; }

private:
    bool mLastFailureFromTheMachine = false;
};

} // namespace NVst3
