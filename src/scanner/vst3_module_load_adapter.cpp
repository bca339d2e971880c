#include "scanner/vst3_module_load_adapter.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "platform/module_load_failure.h"
#include "scanner/module_fingerprint.h"
#include "scanner/vst3_module.h"

#include <boost/exception/diagnostic_information.hpp>

#include <cxxabi.h>

#include <memory>

namespace NVst3 {

namespace {

// The failures of the module file's own load, by the texts of zorvant::vst3::WinModule::Load: the
// bundle's folders could not be read ("detecting dll path ... failed: " and the system's message), or
// dlopen failed ("loading dll ... failed: " and its text).
bool failedForTheMachine(const std::string &errorText) {
    return (errorText.starts_with("detecting dll path ") || errorText.starts_with("loading dll ")) &&
           zorvant::platform::is_machine_load_failure(errorText);
}

} // namespace

std::optional<TModuleInfo> TModuleLoadAdapter::Load(const zorvant::filesystem::path &candidate) {
    mLastFailureFromTheMachine = false;
    std::string errorText;
    std::unique_ptr<zorvant::vst3::Module> module = zorvant::vst3::loadModule(candidate, errorText);
    if (module == nullptr) {
        mLastFailureFromTheMachine = failedForTheMachine(errorText);
        zorvant::logging::openLine(zorvant::logging::kError, "cerr")
            << "Failed to load plugin: " << zorvant::logging::outsideText(errorText);
        return std::nullopt;
    }
    TModuleInfo info;
    try {
        info.mFactoryInfo = zorvant::vst3::getFactoryInfo(module->factory());
        info.mClasses = zorvant::vst3::getClassInfos(module->factory());
    } catch (const abi::__forced_unwind &) {
        throw;
    } catch (...) {
        // A factory that throws fails its own module, as one that throws while it is loaded does;
        // the scan goes on with the next module.
        zorvant::logging::openLine(zorvant::logging::kError, "cerr")
            << "Failed to load plugin: reading the plugin factory failed with exception: "
            << zorvant::logging::outsideText(boost::current_exception_diagnostic_information());
        return std::nullopt;
    }
    return info;
}

std::string TModuleLoadAdapter::Fingerprint(const zorvant::filesystem::path &candidate, std::error_code &ec) {
    return ModuleFingerprint(candidate, ec);
}

} // namespace NVst3
