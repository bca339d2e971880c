#include "scanner/module_fingerprint.h"

#include "scanner/plugin_error.h"
#include "scanner/vst3_module.h"
#include "shared/filesystem/operations.h"

#include <cstdint>
#include <exception>
#include <sstream>

namespace fs = zorvant::filesystem;

namespace NVst2 {

std::string ModuleFingerprint(const fs::path &modulePath, std::error_code &ec) {
    ec.clear();
    const fs::file_time_type time = fs::last_write_time(modulePath, ec);
    std::uint64_t size = 0;
    if (!ec) {
        size = fs::file_size(modulePath, ec);
    }
    if (ec) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return {};
    }
    // A time before 1970 is negative; hexadecimal mode writes its two's complement.
    const std::int64_t seconds = time / fs::kTicksPerSecond;
    std::ostringstream text;
    text << std::hex << size << ':' << seconds;
    return text.str();
}

} // namespace NVst2

namespace NVst3 {

std::string ModuleFingerprint(const fs::path &candidate, std::error_code &ec) {
    ec.clear();
    fs::path moduleFile;
    try {
        moduleFile = zorvant::vst3::resolveBundleLayout(candidate, ec);
    } catch (const std::system_error &error) {
        ec = error.code();
    } catch (const std::exception &) {
        // A name inside the bundle that is not valid UTF-8 cannot be made a path (the conversion
        // throws): the bundle has no module file that this program can name. An exception leaving
        // here would end the whole scan.
        ec = zorvant::plugins::make_error_code(zorvant::plugins::PluginError::kBadBundleLayout);
    }
    if (ec) {
        return {};
    }
    return NVst2::ModuleFingerprint(moduleFile, ec);
}

} // namespace NVst3
