#pragma once
// The VST2 scan's view of its plug-in format: load a module file, and compute its fingerprint. The
// scan and the candidate check reach VST2 modules only through it, so their tests drive them with an
// adapter of their own.

#include "scanner/vst2_module.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <memory>
#include <string>
#include <system_error>

namespace NVst2 {

class IModuleLoadAdapter {
public:
    virtual ~IModuleLoadAdapter() = default;
    // A loaded module, which stays loaded until the pointer is destroyed; null when it cannot be
    // loaded.
    virtual std::unique_ptr<zorvant::vst2::IModule> Load(const zorvant::filesystem::path &modulePath) = 0;
    virtual std::string Fingerprint(const zorvant::filesystem::path &modulePath, std::error_code &ec) = 0;
    // Whether the last Load that gave null failed for a reason of this machine, not of the module
    // (zorvant::platform::is_machine_load_failure): such a module is loaded again by the next run.
    virtual bool LastLoadFailureCameFromTheMachine() const { return false; }
};

class TModuleLoadAdapter final : public IModuleLoadAdapter {
public:
    // The language the plug-ins are told, "EN" when the command line gives none.
    explicit TModuleLoadAdapter(const TString &language);

    // Tells the plug-ins the host version of this application. A module that cannot be loaded is
    // unloaded again and reported on "cerr" as "VST2: Failed to load plugin: " and the reason.
    std::unique_ptr<zorvant::vst2::IModule> Load(const zorvant::filesystem::path &modulePath) override;
    // ModuleFingerprint of the module file.
    std::string Fingerprint(const zorvant::filesystem::path &modulePath, std::error_code &ec) override;
    // Only a library that dlopen could not open can fail for the machine; what plug-in code did or
    // threw is the module's own.
    bool LastLoadFailureCameFromTheMachine() const override { return mLastFailureFromTheMachine; }

private:
    std::string mLanguage; // UTF-8
    bool mLastFailureFromTheMachine = false;
};

} // namespace NVst2
