#pragma once
// A shared library loaded into the process, closed again when the object goes. Plug-in modules are
// opened with RTLD_NOW, so that a module with unresolved symbols fails here, with a text that names
// them, and not later inside a call, and with RTLD_LOCAL, so that the symbols of one plug-in never
// satisfy those of the next.
//
// Opening notes which objects the load brought into the process (for the code map), and a load that
// finds no room in the address space gives back the oldest reservations of unloaded modules and
// tries again.

#include "platform/loaded_module_code.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zorvant::platform {

class DynamicModule {
public:
    DynamicModule() = default;
    ~DynamicModule();

    DynamicModule(DynamicModule &&other) noexcept;
    DynamicModule &operator=(DynamicModule &&other) noexcept;
    DynamicModule(const DynamicModule &) = delete;
    DynamicModule &operator=(const DynamicModule &) = delete;

    // Closes what is held, then loads the library. A relative path is taken relative to the working
    // folder, never searched for. On failure nothing is held and error() gives the text of dlerror().
    bool open(const std::filesystem::path &file);

    // Unloads the library. A failure of dlclose is kept in error(); the handle is given up either
    // way, because it must not be closed twice.
    bool close();

    bool is_open() const { return mHandle != nullptr; }
    // The value dlopen returned, which a VST3 module's "ModuleEntry" is given.
    void *handle() const { return mHandle; }

    // The objects that the last open() brought into the process: the library itself unless it was
    // loaded already, and those it needs that were not. Empty once closed.
    const std::vector<loaded_object> &objects_brought_in() const { return mBroughtIn; }

    // The address of an exported symbol, or null when the library does not export it (error() then
    // says so). Null also when nothing is loaded.
    void *symbol(const char *name) const;

    template <typename Function> Function function(const char *name) const {
        return reinterpret_cast<Function>(symbol(name));
    }

    // The text of the last failure of this object, in the "C" locale whatever locale plug-in code
    // set (so that is_machine_load_failure knows it); empty after a success.
    const std::string &error() const { return mError; }

private:
    void *mHandle = nullptr;
    std::vector<loaded_object> mBroughtIn;
    mutable std::string mError;
};

} // namespace zorvant::platform
