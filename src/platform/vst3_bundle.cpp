#include "platform/vst3_bundle.h"

#include <cerrno>
#include <optional>

namespace zorvant::platform {

namespace fs = std::filesystem;

namespace {

// The error says that the path is not there; any other says that what is there cannot be seen. The
// filesystem library's errors are errno values; they are compared as such, not through the category's
// virtual comparison, because this also runs when the process has no descriptor left, where the
// undefined-behaviour checker cannot check a call on the category.
bool isMissing(const std::error_code &ec) {
    const std::error_category *category = &ec.category();
    return (category == &std::generic_category() || category == &std::system_category()) &&
           (ec.value() == ENOENT || ec.value() == ENOTDIR);
}

Vst3BundleLocation failed(const fs::path &folder, const std::error_code &ec) {
    Vst3BundleLocation location;
    location.layout = Vst3BundleLayout::kFailed;
    location.error = ec;
    location.folder = folder;
    return location;
}

// Why the module file cannot be named in a bundle whose folder Contents/x86_64-linux (or the named
// module in it) cannot be looked up: one step at a time from the bundle down. A lookup refused for
// lack of permission blames the folder that may not be searched, any other failure the entry itself.
std::optional<Vst3BundleLocation> unreadableStep(const fs::path &bundle, const fs::path &named) {
    fs::path parent = bundle;
    for (const fs::path &step : {bundle / "Contents", bundle / "Contents" / kVst3ArchFolder, named}) {
        std::error_code ec;
        static_cast<void>(fs::status(step, ec));
        if (!ec) {
            parent = step;
            continue;
        }
        if (isMissing(ec)) {
            return std::nullopt;
        }
        const bool refused = ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
        return failed(refused ? parent : step, ec);
    }
    return std::nullopt;
}

} // namespace

Vst3BundleLocation locate_vst3_module(const fs::path &candidate) {
    std::error_code ec;
    const fs::file_status status = fs::status(candidate, ec);
    if (!fs::is_directory(status)) {
        Vst3BundleLocation location;
        location.layout = Vst3BundleLayout::kPlainFile;
        location.module = candidate;
        location.error = ec;
        return location;
    }
    return locate_module_in_vst3_bundle(candidate);
}

Vst3BundleLocation locate_module_in_vst3_bundle(const fs::path &bundleFolder) {
    Vst3BundleLocation location;
    // "Echo.vst3/" names the same bundle as "Echo.vst3".
    const fs::path bundle = bundleFolder.has_filename() ? bundleFolder : bundleFolder.parent_path();
    const fs::path folder = bundle / "Contents" / kVst3ArchFolder;

    // The module is named after the bundle without its ".vst3"; any other extension stays.
    fs::path named = folder / (bundle.extension() == ".vst3" ? bundle.stem() : bundle.filename());
    named += kVst3ModuleExtension;
    std::error_code namedError;
    if (fs::is_regular_file(fs::status(named, namedError))) {
        location.layout = Vst3BundleLayout::kNamedModule;
        location.module = named;
        return location;
    }
    if (namedError && !isMissing(namedError)) {
        if (std::optional<Vst3BundleLocation> unreadable = unreadableStep(bundle, named)) {
            return *unreadable;
        }
    }

    std::error_code ec;
    std::error_code ignored;
    if (!fs::is_directory(fs::status(folder, ignored))) {
        location.layout = Vst3BundleLayout::kNoModule;
        return location;
    }

    fs::directory_iterator it(folder, ec);
    if (ec) {
        return failed(folder, ec);
    }
    fs::path found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path &entry = it->path();
        // Extensions compare unit by unit, as everywhere on a case-sensitive filesystem: "b.SO" is not a module.
        if (entry.extension() != kVst3ModuleExtension || !fs::is_regular_file(fs::status(entry, ignored))) {
            continue;
        }
        if (!found.empty()) {
            location.layout = Vst3BundleLayout::kSeveralModules;
            return location;
        }
        found = entry;
    }
    if (ec) {
        return failed(folder, ec);
    }
    if (found.empty()) {
        location.layout = Vst3BundleLayout::kNoModule;
        return location;
    }
    location.layout = Vst3BundleLayout::kSingleModule;
    location.module = found;
    return location;
}

} // namespace zorvant::platform
