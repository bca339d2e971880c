/*
 * Loads a VST2 library and reads what its plug-ins say of themselves, all within the constructor.
 * The library is opened, an entry point found, and the entry called with the host callback to get
 * a record, which is checked before its dispatcher is called. A plain module yields one PluginInfo
 * from that record; a shell is asked for its sub-plug-in ids, and the usable ones are created,
 * read and closed in turn. Calls into the module go through callPluginCode, and load failures are
 * handed back in an error code beside a module object that still exists.
 */
#include "scanner/vst2_module.h"

#include "library/device_id.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "platform/vst_checks.h"
#include "scanner/checked_module_code.h"
#include "scanner/plugin_call.h"
#include "scanner/plugin_error.h"
#include "scanner/vst2_host_callback.h"
#include "shared/base/TScopeExit.h"
#include "shared/filesystem/path_utilities.h"

#include <cxxabi.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <unordered_set>
#include <utility>

namespace zorvant::vst2 {

namespace {

constexpr std::size_t kTextBufferSize = 128;

std::error_code recordError(platform::Vst2EffectCheck check) {
    switch (check) {
    case platform::Vst2EffectCheck::kOk:
        return {};
    case platform::Vst2EffectCheck::kNull:
        return plugins::make_error_code(plugins::PluginError::kNoEffect);
    case platform::Vst2EffectCheck::kBadMagic:
    case platform::Vst2EffectCheck::kNoDispatcher:
        break;
    }
    // Nothing in a record that is not an AEffect may be called, not even to close it.
    return plugins::make_error_code(plugins::PluginError::kInvalidSignature);
}

// Must be called from inside a handler: the bare throw raises the current exception again to learn
// its type, and with none in flight it would terminate the process.
std::string currentExceptionText() {
    try {
        throw;
    } catch (const std::exception &exception) {
        return exception.what();
    } catch (...) {
        return "not a standard exception";
    }
}

} // namespace

void BaseVst2Module::ReadPlugins(const std::string &language, std::int32_t hostVersionCode, std::error_code &ec) {
    const std::function<void()> restoreLanguage = SScopedAssign(SHostLanguage(), language);
    const std::function<void()> restoreVersion = SScopedAssign(SHostVersionCode(), hostVersionCode);
    // Runs also when plug-in code throws, so no later module sees this one's language or version.
    const TScopeExit restore([&] {
        restoreVersion();
        restoreLanguage();
    });

    AEffect *effect = Instantiate(0);
    if (const std::error_code refused = recordError(platform::check_vst2_effect(effect))) {
        ec = refused;
        return;
    }
    mEffect = effect;

    const auto category = static_cast<std::int32_t>(Dispatch(effect, effGetPlugCategory, 0, 0, nullptr, 0.0f));
    if (category == kPlugCategShell) {
        mShell = true;
        // The start and end notices enclose the reading of the whole list, and both need the
        // shell's record, so they come before effClose.
        SNotifyWaveShellScan(*this, effect, mName, true);
        ReadShellEntries(effect);
        SNotifyWaveShellScan(*this, effect, mName, false);
    } else {
        mPlugins.push_back(ReadPluginInfo(effect, effect->uniqueID, mName, category));
    }
    // The plug-in frees its record on this call, so mEffect must not be followed afterwards.
    Dispatch(effect, effClose, 0, 0, nullptr, 0.0f);
    ec = std::error_code(0, std::system_category());
}

// Asks the shell for one id after another until it answers 0, repeats an id or reaches the limit.
// With the answers 5, 7, 5 the entries 5 and 7 are read and the third answer ends the list.
void BaseVst2Module::ReadShellEntries(AEffect *shell) {
    std::unordered_set<std::int32_t> seen;
    for (std::size_t pass = 0;; ++pass) {
        if (pass == kMaxShellEntries) {
            zorvant::logging::openLine(zorvant::logging::kWarn)
                << "VST2: shell plugin " << zorvant::logging::outsideText(mName) << ": reading stopped after "
                << kMaxShellEntries << " sub-plugins";
            break;
        }
        char buffer[kTextBufferSize] = {};
        const auto id = static_cast<std::int32_t>(Dispatch(shell, effShellGetNextPlugin, 0, 0, buffer, 0.0f));
        if (id == 0) {
            break;
        }
        if (!seen.insert(id).second) {
            zorvant::logging::openLine(zorvant::logging::kWarn)
                << "VST2: shell plugin " << zorvant::logging::outsideText(mName) << ": the sub-plugin id " << id
                << " came again; reading stopped there";
            break;
        }
        const std::string name = platform::fixed_text(buffer);
        if (name.empty()) {
            // The shell keeps its own place in the list, so the next pass gets the next entry; the
            // nameless id stays in the seen set.
            continue;
        }
        AEffect *sub = Instantiate(id);
        // An entry the module cannot create is passed over; the rest of the list may still be usable.
        if (platform::check_vst2_effect(sub) != platform::Vst2EffectCheck::kOk) {
            continue;
        }
        const auto subCategory = static_cast<std::int32_t>(Dispatch(sub, effGetPlugCategory, 0, 0, nullptr, 0.0f));
        // Id and name are those the shell listed; the rest comes from the sub-plug-in's own record
        // and answers.
        mPlugins.push_back(ReadPluginInfo(sub, id, name, subCategory));
        Dispatch(sub, effClose, 0, 0, nullptr, 0.0f);
    }
}

AEffect *BaseVst2Module::Instantiate(std::int64_t id) {
    // The module can ask for the id through audioMasterCurrentId during the entry call, so it is
    // set just that long; a shell entry's id then gives way to the earlier value, also when the
    // entry throws.
    const std::function<void()> restoreId = SScopedAssign(SCurrentPluginId(), id);
    const TScopeExit restore(restoreId);
    return CallEntry(&SVst2HostCallback);
}

PluginInfo BaseVst2Module::ReadPluginInfo(AEffect *effect, std::int32_t id, const std::string &name,
                                          std::int32_t category) {
    PluginInfo info;
    info.id = id;
    info.name = name;
    info.isInstrument = (effect->flags & effFlagsIsSynth) != 0;
    info.category = category;
    info.version = effect->version;
    info.vstVersion = static_cast<std::int32_t>(Dispatch(effect, effGetVstVersion, 0, 0, nullptr, 0.0f));
    char buffer[kTextBufferSize] = {};
    if (Dispatch(effect, effGetVendorString, 0, 0, buffer, 0.0f) > 0) {
        info.vendor = platform::fixed_text(buffer);
    }
    return info;
}

WinVst2Module::WinVst2Module(filesystem::path modulePath, const std::string &language, std::int32_t hostVersionCode,
                             std::error_code &ec) {
    const std::filesystem::path file(modulePath.u8string());
    // Opening runs the module's static initialisers.
    if (!plugins::callPluginCode([&] { return mLibrary.open(file); })) {
        // dlopen gives a text, not a system error number: the text goes with the module instead.
        mLoadError = mLibrary.error();
        ec = plugins::make_error_code(plugins::PluginError::kLoadFailed);
        return;
    }
    // Noted before the entry is looked up, so the destructor has it to hand on even when no entry
    // is found.
    mCode = NPlugins::SNoteLoadedModuleCode(mLibrary);
    mEntry = mLibrary.function<EntryProc>(kEntryName);
    if (mEntry == nullptr) {
        mEntry = mLibrary.function<EntryProc>(kLegacyEntryName);
    }
    if (mEntry == nullptr) {
        ec = plugins::make_error_code(plugins::PluginError::kNoMainFunction);
        return;
    }
    // Needed before ReadPlugins, which names a plain plug-in after the module and uses the name to
    // recognise a WaveShell.
    mName = moduleName(modulePath);
    try {
        ReadPlugins(language, hostVersionCode, ec);
    } catch (const abi::__forced_unwind &) {
        // Thread cancellation unwinds with this exception, and the runtime aborts the process when
        // a handler swallows it, so it has to travel on.
        throw;
    } catch (...) {
        // An exception out of the entry or the dispatcher is this module's failure alone: the scan
        // goes on with the next module. What was read before it is dropped, and nothing more of the
        // module is called, not even to close its plug-in.
        mPlugins.clear();
        mShell = false;
        mEffect = nullptr;
        // TModuleLoadAdapter compares the beginning of this text with its own copy of the prefix
        // to count the failure as the module's, not the machine's; the two must stay the same.
        mLoadError = "exception from plugin code: " + currentExceptionText();
        ec = plugins::make_error_code(plugins::PluginError::kLoadFailed);
    }
}

WinVst2Module::~WinVst2Module() {
    // Unloading runs the module's static destructors.
    plugins::callPluginCode([this] { mLibrary.close(); });
    NPlugins::SKeepUnloadedModuleCodeReserved(mCode);
}

// The dispatcher is not tested here: the effect must have passed check_vst2_effect and must not
// have been closed yet.
std::intptr_t WinVst2Module::Dispatch(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                      void *ptr, float opt) {
    return plugins::callPluginCode([&] { return effect->dispatcher(effect, opcode, index, value, ptr, opt); });
}

AEffect *WinVst2Module::CallEntry(HostCallback host) {
    return plugins::callPluginCode([&] { return mEntry(host); });
}

std::unique_ptr<IModule> loadModule(filesystem::path modulePath, std::string language, std::int32_t hostVersionCode,
                                    std::error_code &ec) {
    return std::make_unique<WinVst2Module>(std::move(modulePath), language, hostVersionCode, ec);
}

std::string moduleName(const filesystem::path &modulePath) {
    // Just the last extension goes: "Echo.v2.so" gives "Echo.v2".
    return filesystem::filename_of(modulePath).stem().u8string();
}

void SNotifyWaveShellScan(BaseVst2Module &module, AEffect *effect, const std::string &moduleName, bool start) {
    // The comparison is case-sensitive and looks at the beginning alone: "WaveShell1" matches,
    // "waveshell" does not.
    if (!moduleName.starts_with("WaveShell")) {
        return;
    }
    module.Dispatch(effect, effVendorSpecific, fourCharCode('s', 't', 'C', 'a'),
                    start ? fourCharCode('S', 't', 'S', 'c') : fourCharCode('E', 'n', 'S', 'c'), nullptr, 0.0f);
}

std::string deviceName(std::int32_t uniqueId) { return std::to_string(uniqueId); }

std::string makeDeviceId(std::int32_t uniqueId, int type, const std::string &name) {
    return zorvant::oxil_library::makeDeviceId(kDeviceVendor, deviceName(uniqueId),
                                               static_cast<zorvant::oxil_library::DeviceType>(type), name);
}

} // namespace zorvant::vst2
