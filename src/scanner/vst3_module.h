#pragma once
// A VST3 module loaded into the scanner: the bundle's module file is found, opened, entered through
// "ModuleEntry" and asked for its factory; destroying the module releases the factory, leaves it
// through "ModuleExit" and unloads it. Nothing of a module is instantiated.

#include "platform/dynamic_module.h"
#include "platform/loaded_module_code.h"
#include "platform/vst3_abi.h"
#include "scanner/vst3_interface_ptr.h"
#include "shared/filesystem/path.h"

#include <memory>
#include <string>
#include <system_error>

namespace zorvant::vst3 {

// The module file of a candidate: Name.vst3/Contents/x86_64-linux/Name.so, else the one ".so" of that
// folder; a candidate that is not a folder is its own module file. A bundle with no module file, or
// with several none of which bears its name, gives an empty path and "plugin" 6; a folder that cannot
// be read gives an empty path and its error.
filesystem::path resolveBundleLayout(const filesystem::path &candidate, std::error_code &ec);

class Module {
public:
    Module() = default;
    virtual ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // Loads the module of the candidate and keeps its factory; false with the reason in errorText.
    virtual bool Load(const filesystem::path &candidate, std::string &errorText) = 0;

    // Null until a load succeeded.
    Steinberg::IPluginFactory *factory() const { return mFactory.get(); }
    // The candidate's last element, extension included ("Echo.vst3").
    const std::string &name() const { return mName; }
    const filesystem::path &path() const { return mPath; }

protected:
    InterfacePtr<Steinberg::IPluginFactory> mFactory;

private:
    friend std::unique_ptr<Module> loadModule(const filesystem::path &candidate, std::string &errorText);

    std::string mName;
    filesystem::path mPath;
};

// The module as this platform loads it: through dlopen, with "ModuleEntry" and "ModuleExit" where the
// Windows build of the program has "InitDll" and "ExitDll"; the name is the one the program knows.
class WinModule final : public Module {
public:
    WinModule() = default;
    ~WinModule() override;

    bool Load(const filesystem::path &candidate, std::string &errorText) override;

private:
    platform::DynamicModule mLibrary;
    platform::module_code mCode;
    // "ModuleExit" balances a "ModuleEntry" that succeeded, or stands alone when the module has no
    // entry hook; a module whose entry failed or was never called is not told to exit.
    bool mExitDue = false;
};

// A loaded module, or null with the reason in errorText. A module that failed half-way is unloaded
// again before this returns.
std::unique_ptr<Module> loadModule(const filesystem::path &candidate, std::string &errorText);

} // namespace zorvant::vst3
