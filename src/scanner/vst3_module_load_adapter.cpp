#include "scanner/vst3_module_load_adapter.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "scanner/module_fingerprint.h"
#include "scanner/vst3_module.h"

#include <boost/exception/diagnostic_information.hpp>

#include <cxxabi.h>

#include <memory>

namespace NVst3 {

std::optional<TModuleInfo> TModuleLoadAdapter::Load(const zorvant::filesystem::path &candidate) {
    std::string errorText;
    std::unique_ptr<zorvant::vst3::Module> module = zorvant::vst3::loadModule(candidate, errorText);
    if (module == nullptr) {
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
