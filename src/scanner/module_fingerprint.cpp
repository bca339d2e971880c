#include "scanner/module_fingerprint.h"

#include "scanner/plugin_error.h"
#include "scanner/vst3_module.h"
#include "shared/filesystem/operations.h"

#include <charconv>
#include <cstdint>
#include <exception>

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
    // A time before 1970 is negative: its two's complement is written. Not through a stream: one in
    // the global locale, which plug-in code may set, groups the digits ("3.ea0:65.53f.100"), and the
    // next run would take every module for changed.
    const auto seconds = static_cast<std::uint64_t>(time / fs::kTicksPerSecond);
    char text[2 * 16 + 1];
    char *end = std::to_chars(text, text + 16, size, 16).ptr;
    *end++ = ':';
    end = std::to_chars(end, text + sizeof text, seconds, 16).ptr;
    return std::string(text, end);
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
