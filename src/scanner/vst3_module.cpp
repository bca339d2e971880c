/*
 * Loads a VST3 module and takes it down again in the reverse order. Load resolves the candidate to
 * a module file, opens it, runs its optional entry function and fetches the factory; on failure it
 * leaves whatever it reached in the members. The destructor is the one place that undoes this, so
 * it copes with a module stopped at any step. loadModule wraps both and returns either a fully
 * loaded module or null with an error text.
 */
#include "scanner/vst3_module.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "platform/vst3_bundle.h"
#include "scanner/checked_module_code.h"
#include "scanner/plugin_call.h"
#include "scanner/plugin_error.h"
#include "shared/filesystem/path_utilities.h"

#include <boost/exception/diagnostic_information.hpp>

#include <filesystem>

namespace zorvant::vst3 {

namespace {

// The folder layout is looked at through the standard library: the module must be a real file that
// dlopen can open, never a file of a virtual filesystem.
std::filesystem::path nativePath(const filesystem::path &p) { return std::filesystem::path(p.u8string()); }

} // namespace

// The caller must look at ec before the path: a plain file comes back as the candidate even when
// its error is set, while the other failures give an empty path.
filesystem::path resolveBundleLayout(const filesystem::path &candidate, std::error_code &ec) {
    const platform::Vst3BundleLocation location = platform::locate_vst3_module(nativePath(candidate));
    switch (location.layout) {
    case platform::Vst3BundleLayout::kPlainFile:
        ec = location.error;
        return candidate;
    case platform::Vst3BundleLayout::kNamedModule:
    case platform::Vst3BundleLayout::kSingleModule:
        // Clears what an earlier call may have left in the caller's code.
        ec.clear();
        return filesystem::u8path(location.module.native());
    case platform::Vst3BundleLayout::kNoModule:
    case platform::Vst3BundleLayout::kSeveralModules:
        // With several modules none is picked; that is the same error as having none.
        ec = plugins::make_error_code(plugins::PluginError::kBadBundleLayout);
        return {};
    case platform::Vst3BundleLayout::kFailed:
        ec = location.error;
        return {};
    }
    // Reached only if layout holds a value outside the cases above.
    ec = plugins::make_error_code(plugins::PluginError::kBadBundleLayout);
    return {};
}

Module::~Module() = default;

WinModule::~WinModule() {
    // The factory's code lives in the library, so its reference goes before the library closes.
    // Catching here lets the exit call and the close still run, and an exception leaving a
    // destructor would end the process.
    try {
        mFactory.reset();
    } catch (...) {
        logging::openErrorLine() << "unloading plugin failed with exception: "
                                 << logging::outsideText(boost::current_exception_diagnostic_information());
    }
    // An entry function that returned false or threw leaves mExitDue unset, so the exit function
    // is not called for it.
    if (mLibrary.is_open() && mExitDue) {
        if (auto exit = mLibrary.function<Steinberg::ModuleExitProc>(Steinberg::kModuleExitName)) {
            try {
                plugins::callPluginCode(exit);
            } catch (...) {
                logging::openErrorLine() << "unloading plugin failed with exception: "
                                         << logging::outsideText(boost::current_exception_diagnostic_information());
            }
        }
    }
    // Unloading runs the module's static destructors.
    plugins::callPluginCode([this] { mLibrary.close(); });
    // Uses the note that Load took while the library was open, hence after the close.
    NPlugins::SKeepUnloadedModuleCodeReserved(mCode);
}

bool WinModule::Load(const filesystem::path &candidate, std::string &errorText) {
    try {
        std::error_code ec(0, std::system_category());
        const filesystem::path moduleFile = resolveBundleLayout(candidate, ec);
        if (ec) {
            errorText = "detecting dll path " + candidate.u8string() + " failed: " + ec.message();
            return false;
        }

        // Opening runs the module's static initialisers.
        if (!plugins::callPluginCode([&] { return mLibrary.open(nativePath(moduleFile)); })) {
            errorText = "loading dll " + moduleFile.u8string() + " failed: " + mLibrary.error();
            return false;
        }
        // Taken straight after opening, so that the destructor has it even when a later step
        // fails.
        mCode = NPlugins::SNoteLoadedModuleCode(mLibrary);

        auto getFactory = mLibrary.function<Steinberg::GetFactoryProc>(Steinberg::kGetFactoryProcName);
        if (getFactory == nullptr) {
            errorText = "dll does not export the required 'GetPluginFactory' function";
            return false;
        }

        // The entry function is optional: a module without one goes straight on to its factory.
        if (auto entry = mLibrary.function<Steinberg::ModuleEntryProc>(Steinberg::kModuleEntryName)) {
            void *handle = mLibrary.handle();
            if (!plugins::callPluginCode([&] { return entry(handle); })) {
                errorText = "calling 'InitDll' failed";
                return false;
            }
        }
        // Set before the factory is asked for, so a module that then gives no factory still gets
        // its exit call. It is also set when there was no entry function.
        mExitDue = true;

        Steinberg::IPluginFactory *factory = plugins::callPluginCode(getFactory);
        if (factory == nullptr) {
            errorText = "calling 'GetPluginFactory' failed";
            return false;
        }
        // Adopts the reference the module handed out, without adding one.
        mFactory.reset(factory);
        return true;
    } catch (...) {
        // Exceptions from the module end here as text, so callers have a single way to see
        // failure.
        errorText =
            "initializing plugin dll failed with exception: " + boost::current_exception_diagnostic_information();
        return false;
    }
}

std::unique_ptr<Module> loadModule(const filesystem::path &candidate, std::string &errorText) {
    auto module = std::make_unique<WinModule>();
    // Returning null destroys the module, which runs the exit and close steps still due.
    if (!module->Load(candidate, errorText)) {
        return nullptr;
    }
    // Path and name are those of the candidate, not of the file inside it: a bundle "Synth.vst3"
    // is named "Synth.vst3".
    module->mPath = candidate;
    module->mName = filesystem::filename_of(candidate).u8string();
    return module;
}

} // namespace zorvant::vst3
