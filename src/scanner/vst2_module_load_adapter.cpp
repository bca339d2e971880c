#include "scanner/vst2_module_load_adapter.h"

#include "appenv/TApplicationInfo.h"
#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "platform/module_load_failure.h"
#include "scanner/module_fingerprint.h"
#include "scanner/plugin_error.h"

#include <string_view>

namespace NVst2 {

namespace {

// How the module's load error begins when plug-in code threw (WinVst2Module).
constexpr std::string_view kPluginExceptionPrefix = "exception from plugin code: ";

} // namespace

TModuleLoadAdapter::TModuleLoadAdapter(const TString &language) : mLanguage(language.ToStdString()) {}

std::unique_ptr<zorvant::vst2::IModule> TModuleLoadAdapter::Load(const zorvant::filesystem::path &modulePath) {
    mLastFailureFromTheMachine = false;
    std::error_code ec(0, std::system_category());
    std::unique_ptr<zorvant::vst2::IModule> module =
        zorvant::vst2::loadModule(modulePath, mLanguage, static_cast<std::int32_t>(SVersionAsBcd()), ec);
    if (module != nullptr && !ec) {
        return module;
    }
    // "couldn't load plugin" alone does not say why: the text of dlerror (a missing library, a file
    // of another architecture) or of the exception the plug-in threw goes with it.
    std::string reason;
    if (module != nullptr && ec == zorvant::plugins::PluginError::kLoadFailed) {
        reason = module->LoadError();
    }
    mLastFailureFromTheMachine =
        !reason.starts_with(kPluginExceptionPrefix) && zorvant::platform::is_machine_load_failure(reason);
    module.reset();
    auto line = zorvant::logging::openLine(zorvant::logging::kError, "cerr");
    line << "VST2: Failed to load plugin: " << ec.message();
    if (!reason.empty()) {
        line << " (" << zorvant::logging::outsideText(reason) << ")";
    }
    return nullptr;
}

std::string TModuleLoadAdapter::Fingerprint(const zorvant::filesystem::path &modulePath, std::error_code &ec) {
    return ModuleFingerprint(modulePath, ec);
}

} // namespace NVst2
