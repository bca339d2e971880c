#pragma once
// Finds the module file of a VST3 candidate on Linux. A bundle Name.vst3 holds its module as
// Name.vst3/Contents/x86_64-linux/Name.so; a bundle whose module bears another name is accepted when
// that folder holds exactly one ".so". A candidate that is not a folder is its own module file.

#include <filesystem>
#include <system_error>

namespace zorvant::platform {

enum class Vst3BundleLayout {
    kPlainFile,      // the candidate is not a folder: it is the module file (it may not exist)
    kNamedModule,    // Contents/x86_64-linux/<bundle name without ".vst3">.so
    kSingleModule,   // the one ".so" of Contents/x86_64-linux
    kNoModule,       // no module file (also when the folder x86_64-linux is missing)
    kSeveralModules, // two or more ".so" files, none of which bears the bundle's name
    kFailed,         // a folder on the way could not be read: see Vst3BundleLocation::error and ::folder
};

struct Vst3BundleLocation {
    Vst3BundleLayout layout = Vst3BundleLayout::kNoModule;
    // The module file; empty unless layout is kPlainFile, kNamedModule or kSingleModule.
    std::filesystem::path module;
    // Set with kFailed; with kPlainFile it holds what the status query of the candidate said, so a
    // missing candidate shows as "no such file".
    std::error_code error;
    // With kFailed, the folder that could not be entered or listed: the bundle itself, its Contents
    // or Contents/x86_64-linux (named below the path the bundle was given as).
    std::filesystem::path folder;

    // A module file was named and nothing went wrong on the way (a missing plain file is not found).
    bool found() const {
        return !error && (layout == Vst3BundleLayout::kPlainFile || layout == Vst3BundleLayout::kNamedModule ||
                          layout == Vst3BundleLayout::kSingleModule);
    }
};

inline constexpr const char *kVst3ArchFolder = "x86_64-linux";
inline constexpr const char *kVst3ModuleExtension = ".so";

Vst3BundleLocation locate_vst3_module(const std::filesystem::path &candidate);

// The same for a candidate already known to be a folder. A bundle whose folders are missing is
// broken (kNoModule); one whose folders are there but cannot be read (no permission, a link loop, a
// failing disk) is kFailed: what it holds is not known.
Vst3BundleLocation locate_module_in_vst3_bundle(const std::filesystem::path &bundleFolder);

} // namespace zorvant::platform
