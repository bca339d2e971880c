#include "platform/vst3_bundle.h"

namespace zorvant::platform {

namespace fs = std::filesystem;

Vst3BundleLocation locate_vst3_module(const fs::path &candidate) {
    Vst3BundleLocation location;
    std::error_code ec;
    const fs::file_status status = fs::status(candidate, ec);
    if (!fs::is_directory(status)) {
        location.layout = Vst3BundleLayout::kPlainFile;
        location.module = candidate;
        location.error = ec;
        return location;
    }

    // "Echo.vst3/" names the same bundle as "Echo.vst3".
    const fs::path bundle = candidate.has_filename() ? candidate : candidate.parent_path();
    const fs::path folder = bundle / "Contents" / kVst3ArchFolder;

    // The module is named after the bundle without its ".vst3"; any other extension stays.
    fs::path named = folder / (bundle.extension() == ".vst3" ? bundle.stem() : bundle.filename());
    named += kVst3ModuleExtension;
    std::error_code ignored;
    if (fs::is_regular_file(fs::status(named, ignored))) {
        location.layout = Vst3BundleLayout::kNamedModule;
        location.module = named;
        return location;
    }

    if (!fs::is_directory(fs::status(folder, ignored))) {
        location.layout = Vst3BundleLayout::kNoModule;
        return location;
    }

    fs::directory_iterator it(folder, ec);
    if (ec) {
        location.layout = Vst3BundleLayout::kFailed;
        location.error = ec;
        return location;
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
        location.layout = Vst3BundleLayout::kFailed;
        location.error = ec;
        return location;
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
