#pragma once
// A VST2 module loaded into the scanner. Construction does all the work: the library is opened, its
// entry found, its plug-in (or, for a shell, each of its plug-ins) created through the scanner's host
// callback, queried and closed again. Afterwards the module only answers what it read; it stays
// loaded until it is destroyed. No plug-in is ever opened or started.

#include "platform/dynamic_module.h"
#include "platform/loaded_module_code.h"
#include "platform/vst2_abi.h"
#include "scanner/vst2_plugin_info.h"
#include "shared/filesystem/path.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace zorvant::vst2 {

class IModule {
public:
    virtual ~IModule() = default;
    virtual std::string Name() const = 0;
    virtual bool IsShell() const = 0;
    virtual std::vector<PluginInfo> Plugins() const = 0;
    // Why the library could not be opened (the text of dlerror) or why reading it stopped (an
    // exception out of plug-in code), for the log line that reports the "plugin" code 5 of such a
    // module; empty otherwise.
    virtual std::string LoadError() const = 0;
};

// The reading of the plug-ins, over the two calls into a module that a platform provides.
class BaseVst2Module : public IModule {
public:
    std::string Name() const override { return mName; }
    bool IsShell() const override { return mShell; }
    std::vector<PluginInfo> Plugins() const override { return mPlugins; }
    std::string LoadError() const override { return mLoadError; }

    // Both run plug-in code under the floating-point guard.
    virtual std::intptr_t Dispatch(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                   void *ptr, float opt) = 0;
    virtual AEffect *CallEntry(HostCallback host) = 0;

protected:
    // Fills the plug-in list and the shell flag; sets ec to "plugin" 3 when the entry gives no record,
    // "plugin" 4 when the record is not a usable AEffect, and clears it otherwise.
    void ReadPlugins(const std::string &language, std::int32_t hostVersionCode, std::error_code &ec);
    // The record the entry gives while SCurrentPluginId is the given id.
    AEffect *Instantiate(std::int64_t id);
    PluginInfo ReadPluginInfo(AEffect *effect, std::int32_t id, const std::string &name, std::int32_t category);

    EntryProc mEntry = nullptr;
    // Created with id 0; not owned: the plug-in frees itself when it is closed.
    AEffect *mEffect = nullptr;
    std::string mName;
    std::vector<PluginInfo> mPlugins;
    bool mShell = false;
    std::string mLoadError;

private:
    void ReadShellEntries(AEffect *shell);
};

// The most passes through a shell's list. A shell that keeps answering (a broken one, or one that
// starts its list over) would otherwise hold the scan for ever; a repeated id ends the list too.
inline constexpr std::size_t kMaxShellEntries = 4096;

// The module as this platform loads it, through dlopen; the name is the one the program knows.
class WinVst2Module final : public BaseVst2Module {
public:
    // ec after construction: clear on success; "plugin" 5 when the library cannot be opened or its
    // entry or dispatcher throws (see LoadError), 2 without an entry, 3 or 4 when the entry gives no
    // usable record.
    WinVst2Module(filesystem::path modulePath, const std::string &language, std::int32_t hostVersionCode,
                  std::error_code &ec);
    ~WinVst2Module() override;

    std::intptr_t Dispatch(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void *ptr,
                           float opt) override;
    AEffect *CallEntry(HostCallback host) override;

private:
    platform::DynamicModule mLibrary;
    platform::module_code mCode;
};

// Always a module, also on failure; success means ec is clear.
std::unique_ptr<IModule> loadModule(filesystem::path modulePath, std::string language, std::int32_t hostVersionCode,
                                    std::error_code &ec);

// The file name without its last extension, as UTF-8 ("Echo" for Echo.so).
std::string moduleName(const filesystem::path &modulePath);

// The vendor-specific call with which WaveShell modules learn that a scan starts or ends; nothing
// for a module of another name.
void SNotifyWaveShellScan(BaseVst2Module &module, AEffect *effect, const std::string &moduleName, bool start);

// The device id of a VST2 plug-in: vendor "vst", the decimal unique id (a negative one keeps its
// '-') as the device name, the device type, the plug-in name as its "n" text (none when empty), no
// version.
inline constexpr const char *kDeviceVendor = "vst";
std::string deviceName(std::int32_t uniqueId);
std::string makeDeviceId(std::int32_t uniqueId, int type, const std::string &name);

} // namespace zorvant::vst2
