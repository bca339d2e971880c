/*
 * Replaces the plug-in library, the scanner's host side and the module loaders with objects in
 * memory. A test fills the public tables and switches, hands the objects to the scan code, then
 * reads back the recorded calls and the changed tables. The tables are the stateful part: modules
 * and plug-ins are linked by module id, and a module lives as long as it has a domain. The loaders
 * look up modules and fingerprints by path text, so the keys have to be spelled exactly as text()
 * gives the path.
 */
#pragma once
// What the scan tests share: plug-in tables kept in memory that record every call, a scanner adapter
// and a run context that record what they are told, and small helpers for folders and links.

#include "library/IFileSystemPlugins.h"
#include "scanner/IRunContext.h"
#include "scanner/IScannerAdapter.h"
#include "scanner/vst2_module_load_adapter.h"
#include "scanner/vst3_module_load_adapter.h"
#include "shared/filesystem/path.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zrv_test {

// Goes through the native string, whose bytes are read as UTF-8.
inline zorvant::filesystem::path ourPath(const std::filesystem::path &p) {
    return zorvant::filesystem::u8path(p.string());
}
// The canonical path as UTF-8 text.
inline std::string realPath(const std::filesystem::path &p) { return std::filesystem::canonical(p).string(); }
// One name for both types, so that recorded arguments and expected values are compared as plain
// std::string.
inline std::string text(const TString &s) { return s.ToStdString(); }
inline std::string text(const zorvant::filesystem::path &p) { return zorvant::filesystem::to_utf8(p); }

// Missing parent folders are created and an existing file is replaced. The stream is a temporary
// that closes at the end of its statement, so the content is written out before a caller reads it.
inline void writeFile(const std::filesystem::path &file, const std::string &content = "") {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// A chain of folders each named "d", depth levels below root: the folder of each level, root first.
inline std::vector<std::filesystem::path> makeFolderChain(const std::filesystem::path &root, int depth) {
    // Entry n lies n levels below root: depth 2 gives root, root/d and root/d/d, and depth 0 gives
    // root alone.
    std::vector<std::filesystem::path> levels{root};
    for (int level = 1; level <= depth; ++level) {
        levels.push_back(levels.back() / "d");
    }
    // Creating the deepest folder creates the ones above it too.
    std::filesystem::create_directories(levels.back());
    return levels;
}

// The plug-in tables in memory. A module belongs to a set of domains; one that loses its last
// domain goes with its plug-ins, as in the library.
class FakePluginTables final : public IFileSystemPlugins {
public:
    // The key in mModules is the module's id, so the struct doesn't hold it.
    struct Module {
        zorvant::filesystem::path mPath;
        std::int32_t mArch = 0;
        std::int32_t mScanState = 0;
        std::string mFingerprint;
        std::map<TString, zorvant::filesystem::path> mDomains; // domain id to relative path
    };

    // Every call as "Name(arguments)", in order.
    std::vector<std::string> mCalls;
    // Keyed by id, and ids are handed out in rising order, so a walk over the map meets modules in
    // the order they were added.
    std::map<std::int32_t, Module> mModules;
    // A plug-in points to its module through mModuleId; dropModulesWithoutDomain removes both
    // together.
    std::map<std::int32_t, TPluginData> mPlugins;
    // Runs first in every call with its name; a test throws from it.
    std::function<void(const std::string &)> mOnCall;

    // Prepares a stored module for a test without an entry in mCalls and without running mOnCall.
    // It adds a new module each time, even for a path already present, and returns its id; the
    // first module of a table gets 1.
    std::int32_t AddModule(const std::filesystem::path &p, std::int32_t arch, const std::string &domain,
                           std::int32_t state, const std::string &fingerprint, const std::string &relativePath = "") {
        Module &module = mModules[mNextModuleId];
        module.mPath = ourPath(p);
        module.mArch = arch;
        module.mScanState = state;
        module.mFingerprint = fingerprint;
        module.mDomains[TString(domain.c_str())] = zorvant::filesystem::u8path(relativePath);
        return mNextModuleId++;
    }
    // Also leaves mCalls alone. The module id is stored unchecked, so pass one that AddModule
    // returned.
    std::int32_t AddPlugin(std::int32_t moduleId, const std::string &deviceId, const std::string &name,
                           std::int32_t state) {
        TPluginData &plugin = mPlugins[mNextPluginId];
        plugin.mPluginId = mNextPluginId;
        plugin.mModuleId = moduleId;
        plugin.mDeviceId = TString::FromUtf8(deviceId);
        plugin.mName = TString::FromUtf8(name);
        plugin.mScanState = state;
        return mNextPluginId++;
    }
    // Compares the path only, not the format: with the same path stored for two formats, the lower
    // id wins. Null means no module has the path. The pointer stays valid until that module is
    // removed, since map entries don't move.
    const Module *ModuleAt(const zorvant::filesystem::path &p) const {
        for (const auto &[id, module] : mModules) {
            if (module.mPath == p) {
                return &module;
            }
        }
        return nullptr;
    }
    // Returns copies in ascending plug-in id, so later changes to the table don't show in the
    // result.
    std::vector<TPluginData> PluginsOf(std::int32_t moduleId) const {
        std::vector<TPluginData> result;
        for (const auto &[id, plugin] : mPlugins) {
            if (plugin.mModuleId == moduleId) {
                result.push_back(plugin);
            }
        }
        return result;
    }
    // The calls whose text begins with the prefix.
    std::vector<std::string> CallsOf(const std::string &prefix) const {
        // The prefix is plain text, not a method name: "SetModuleScanState" also finds the
        // SetModuleScanStateOk calls, while "SetModuleScanState(" does not.
        std::vector<std::string> result;
        for (const std::string &call : mCalls) {
            if (call.starts_with(prefix)) {
                result.push_back(call);
            }
        }
        return result;
    }

    // A module counts as found only if path, format and domain all match. The same path asked for
    // in a second domain therefore becomes a second module with its own id, not a second domain of
    // the first.
    TFindModuleResult FindOrAddModule(const zorvant::filesystem::path &path, std::int32_t arch, std::int32_t,
                                      const TString &domainId, const std::string &fingerprint,
                                      const zorvant::filesystem::path &relativePath) override {
        record("FindOrAddModule", text(path) + "," + std::to_string(arch) + "," + text(domainId) + "," + fingerprint +
                                      "," + text(relativePath));
        for (const auto &[id, module] : mModules) {
            if (module.mPath == path && module.mArch == arch && module.mDomains.contains(domainId)) {
                // The stored state is handed back and the stored fingerprint stays as it was, even
                // if the given one differs; LoadModulePlugins is what replaces it.
                return {id, true, module.mScanState};
            }
        }
        Module &module = mModules[mNextModuleId];
        module.mPath = path;
        module.mArch = arch;
        module.mFingerprint = fingerprint;
        module.mDomains[domainId] = relativePath;
        return {mNextModuleId++, false, 0};
    }
    // Opens a module's scan: the new fingerprint is stored and the state falls back to unfinished,
    // where it stays until a state setter is called. With deleteStored the old plug-ins are erased
    // and the result is empty. An id not in the table makes at() throw.
    TPluginDataVector LoadModulePlugins(std::int32_t moduleId, const std::string &fingerprint,
                                        bool deleteStored) override {
        record("LoadModulePlugins", std::to_string(moduleId) + "," + fingerprint + "," + (deleteStored ? "1" : "0"));
        mModules.at(moduleId).mFingerprint = fingerprint;
        mModules.at(moduleId).mScanState = kScanStateUnfinished;
        if (deleteStored) {
            std::erase_if(mPlugins, [&](const auto &entry) { return entry.second.mModuleId == moduleId; });
            return {};
        }
        TPluginDataVector result = PluginsOf(moduleId);
        // Comparing the two bools with > puts state 0 first, and the stable sort keeps id order
        // within both groups: states 1, 0, 4, 0 come back as 0, 0, 1, 4.
        std::stable_sort(result.begin(), result.end(), [](const TPluginData &a, const TPluginData &b) {
            return (a.mScanState == 0) > (b.mScanState == 0);
        });
        return result;
    }
    // Stores only the ids and the name. The returned id is what ConfirmPlugin needs to fill in the
    // rest.
    std::int32_t AddPluginCandidate(std::int32_t moduleId, const TString &name) override {
        record("AddPluginCandidate", std::to_string(moduleId) + "," + text(name));
        TPluginData &plugin = mPlugins[mNextPluginId];
        plugin.mPluginId = mNextPluginId;
        plugin.mModuleId = moduleId;
        plugin.mName = name;
        return mNextPluginId++;
    }
    // Overwrites the candidate's name with the confirmed one and marks it scanned, keeping its id,
    // its module and its enabled flag. The id must exist, or at() throws.
    void ConfirmPlugin(std::int32_t pluginId, const TString &deviceId, const TString &name, const TString &vendor,
                       const TString &version, const TString &sdkVersion, std::int32_t flags) override {
        record("ConfirmPlugin", std::to_string(pluginId) + "," + text(deviceId) + "," + text(name) + "," +
                                    text(vendor) + "," + text(version) + "," + text(sdkVersion) + "," +
                                    std::to_string(flags));
        TPluginData &plugin = mPlugins.at(pluginId);
        plugin.mDeviceId = deviceId;
        plugin.mName = name;
        plugin.mVendor = vendor;
        plugin.mVersion = version;
        plugin.mSdkVersion = sdkVersion;
        plugin.mFlags = flags;
        plugin.mScanState = kScanStateScanned;
    }
    // Has the same effect as SetModuleScanState with kScanStateScanned, but is recorded under its
    // own name, so a test can tell which one was called.
    void SetModuleScanStateOk(std::int32_t moduleId) override {
        record("SetModuleScanStateOk", std::to_string(moduleId));
        mModules.at(moduleId).mScanState = kScanStateScanned;
    }
    void SetModuleScanState(std::int32_t moduleId, std::int32_t scanState) override {
        record("SetModuleScanState", std::to_string(moduleId) + "," + std::to_string(scanState));
        mModules.at(moduleId).mScanState = scanState;
    }
    // The fake writes at once; it has no transactions.
    TPluginTablesTransaction BeginPluginTablesTransaction() override { return {}; }
    // Records the call and changes no state. A test that needs a module in its state after
    // settling has to store it that way itself.
    void MarkUnfinishedScansFailed(std::int32_t processorMask) override {
        record("MarkUnfinishedScansFailed", std::to_string(processorMask));
    }
    // The ids are joined with a bar: format 3 with domains d and e is recorded as
    // "RemoveDomains(3,d|e)". Modules of other formats keep their domains.
    void RemoveDomains(std::int32_t arch, std::int32_t, const std::vector<TString> &domainIds) override {
        std::string ids;
        for (const TString &id : domainIds) {
            ids += (ids.empty() ? "" : "|") + text(id);
        }
        record("RemoveDomains", std::to_string(arch) + "," + ids);
        for (auto &[id, module] : mModules) {
            if (module.mArch == arch) {
                for (const TString &domain : domainIds) {
                    module.mDomains.erase(domain);
                }
            }
        }
        // Left until the loop has ended, because erasing modules inside it would invalidate its
        // iterator.
        dropModulesWithoutDomain();
    }
    // The processor mask selects nothing here; it is only copied into the rows.
    TPluginModuleRows ModulesInDomain(std::int32_t arch, std::int32_t processorMask, const TString &domainId) override {
        record("ModulesInDomain", std::to_string(arch) + "," + text(domainId));
        TPluginModuleRows rows;
        for (const auto &[id, module] : mModules) {
            const auto domain = module.mDomains.find(domainId);
            // The end() test must stay ahead of the row below, which reads the relative path
            // through the iterator.
            if (module.mArch != arch || domain == module.mDomains.end()) {
                continue;
            }
            rows.push_back({id, module.mPath, domain->second, arch, processorMask, module.mScanState, domainId,
                            module.mFingerprint});
        }
        // Unfinished modules come first and the rest follow, each group in id order, as in
        // LoadModulePlugins.
        std::stable_sort(rows.begin(), rows.end(), [](const TPluginModuleRow &a, const TPluginModuleRow &b) {
            return (a.mScanState == 0) > (b.mScanState == 0);
        });
        return rows;
    }
    // Takes the modules out of this one domain; a module that is also in another domain survives
    // with its plug-ins. An unknown id makes at() throw.
    void RemoveModuleDomain(const std::vector<std::int32_t> &moduleIds, const TString &domainId) override {
        std::string ids;
        for (std::int32_t id : moduleIds) {
            ids += (ids.empty() ? "" : "|") + std::to_string(id);
        }
        record("RemoveModuleDomain", ids + "," + text(domainId));
        for (std::int32_t id : moduleIds) {
            mModules.at(id).mDomains.erase(domainId);
        }
        // Runs after all ids are handled, so an id listed twice is still in the table the second
        // time.
        dropModulesWithoutDomain();
    }
    // Gives one row per domain, not per module: an unfinished module in two domains appears twice
    // with the same id. Modules marked for retry count as unfinished too.
    TPluginModuleRows UnfinishedModules(std::int32_t processorMask) override {
        record("UnfinishedModules", std::to_string(processorMask));
        TPluginModuleRows rows;
        for (const auto &[id, module] : mModules) {
            if (module.mScanState != kScanStateUnfinished && module.mScanState != kScanStateMarkedForRetry) {
                continue;
            }
            for (const auto &[domainId, relativePath] : module.mDomains) {
                rows.push_back({id, module.mPath, relativePath, module.mArch, processorMask, module.mScanState,
                                domainId, module.mFingerprint});
            }
        }
        return rows;
    }
    // A read only: not among the calls.
    bool ModuleExists(std::int32_t moduleId) override { return mModules.contains(moduleId); }
    // Like SetDomainEnabled, DeviceIdsByGlob and ResetScannerVersionForPreliminaryDeviceIds, this
    // neither reads the tables nor records the call, so a test can't observe it through mCalls.
    TPluginDataVector SelectPlugins(std::int32_t, std::int32_t, bool) override { return {}; }
    void SetPluginEnabled(std::int32_t pluginId, bool enabled) override {
        record("SetPluginEnabled", std::to_string(pluginId) + "," + (enabled ? "1" : "0"));
        mPlugins.at(pluginId).mEnabled = enabled;
    }
    void SetDomainEnabled(std::int32_t, std::int32_t, const TString &, bool) override {}
    std::vector<TString> DeviceIdsByGlob(std::int32_t, const TString &) override { return {}; }
    bool ResetScannerVersionForPreliminaryDeviceIds(std::int32_t) override { return false; }

private:
    // Callers run this before they touch the tables. When mOnCall throws, the call has therefore
    // left neither an entry nor a change, as if it had failed at once.
    void record(const std::string &name, const std::string &arguments) {
        if (mOnCall) {
            mOnCall(name);
        }
        mCalls.push_back(name + "(" + arguments + ")");
    }
    // Plug-ins are erased before their module, so none is left pointing to a missing id. The
    // iterator advances either through erase() or through the increment, never both.
    void dropModulesWithoutDomain() {
        for (auto it = mModules.begin(); it != mModules.end();) {
            if (it->second.mDomains.empty()) {
                const std::int32_t id = it->first;
                std::erase_if(mPlugins, [&](const auto &entry) { return entry.second.mModuleId == id; });
                it = mModules.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Ids start at 1 and only rise, so the id of a removed module is not given to a later one and
    // a test can keep using it to check for absence.
    std::int32_t mNextModuleId = 1;
    std::int32_t mNextPluginId = 1;
};

// Records the reports. ShouldStop answers true at the calls of mStopAtCalls and at every call from
// mStopFromCall on (counted from 1; 0: never); StopWasRequested answers mStopRequested.
class FakeScannerAdapter final : public NPlugins::IScannerAdapter {
public:
    // The name alone, or "name [detail]" when the detail isn't empty.
    std::vector<std::string> mPluginReports;
    // Pairs of total and current, in the order reported.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mProgress;
    // Counts the calls answered false as well, so a test can tell how often the scan asked.
    int mShouldStopCalls = 0;
    std::set<int> mStopAtCalls;
    int mStopFromCall = 0;
    bool mStopRequested = false;

    // The count rises before the comparison, so the first call is number 1. With mStopAtCalls {2}
    // the answers are false, true, false; with mStopFromCall 2 they are false, true, true.
    bool ShouldStop() override {
        ++mShouldStopCalls;
        return mStopAtCalls.contains(mShouldStopCalls) || (mStopFromCall != 0 && mShouldStopCalls >= mStopFromCall);
    }
    void ReportCurrentPlugin(const TString &name, const TString &detail) override {
        mPluginReports.push_back(text(name) + (detail.IsEmpty() ? "" : " [" + text(detail) + "]"));
    }
    void ReportProgress(std::uint32_t total, std::uint32_t current) override { mProgress.emplace_back(total, current); }
    // Independent of ShouldStop: a test that sets only mStopFromCall still gets false here.
    bool StopWasRequested() override { return mStopRequested; }
};

// A run context that records what it is told; a test stops it as the host's stop would.
class RecordingRunContext final : public IRunContext {
public:
    std::vector<std::string> mCalls;
    // Cleared by a dispatched stop and not set again by this class, so the stop lasts for later
    // scans that share the context.
    bool mContinue = true;
    bool mOrphaned = false;
    // Set on the next ProcessMessages, as a stop message would be dispatched.
    bool mStopPending = false;

    bool ShouldContinue() override {
        mCalls.push_back("ShouldContinue");
        return mContinue;
    }
    bool IsOrphaned() override {
        mCalls.push_back("IsOrphaned");
        return mOrphaned;
    }
    // Does nothing and is not recorded, unlike the other calls.
    void Start() override {}
    void Send(const TString &name, const TString &body) override {
        mCalls.push_back("Send " + text(name) + " " + text(body));
    }
    void ReportProgress(int total, int current) override {
        mCalls.push_back("ReportProgress " + std::to_string(total) + " " + std::to_string(current));
    }
    void ReportCurrentPlugin(const TString &name) override { mCalls.push_back("ReportCurrentPlugin " + text(name)); }
    // A pending stop takes effect here and not when the test sets it: until messages are
    // processed, ShouldContinue still answers true. The flag is then cleared, so one pending stop
    // is delivered once.
    void ProcessMessages() override {
        mCalls.push_back("ProcessMessages");
        if (mStopPending) {
            mContinue = false;
            mStopPending = false;
        }
    }
};

// Fingerprints by path text; a path without one gives the generic code 2.
class FakeFingerprints {
public:
    std::map<std::string, std::string> mFingerprints;

    // Sets or clears the code on both paths, so an error left in the caller's variable from an
    // earlier path can't be mistaken for this one's.
    std::string Fingerprint(const zorvant::filesystem::path &p, std::error_code &ec) const {
        const auto found = mFingerprints.find(text(p));
        if (found == mFingerprints.end()) {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
            return {};
        }
        ec.clear();
        return found->second;
    }
};

// Modules by path text; a path without one cannot be loaded.
class FakeVst3Loader final : public NVst3::IModuleLoadAdapter, public FakeFingerprints {
public:
    std::map<std::string, NVst3::TModuleInfo> mModules;
    std::vector<std::string> mLoads;

    // The attempt is recorded before the lookup, so mLoads also lists candidates that fail to
    // load. A known module is returned as a copy and can be loaded again.
    std::optional<NVst3::TModuleInfo> Load(const zorvant::filesystem::path &candidate) override {
        mLoads.push_back(text(candidate));
        const auto found = mModules.find(text(candidate));
        if (found == mModules.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    // Needed because FakeFingerprints does not derive from the adapter interface, so its method
    // can't override the virtual one. The qualified name keeps the call from recursing into this
    // method.
    std::string Fingerprint(const zorvant::filesystem::path &candidate, std::error_code &ec) override {
        return FakeFingerprints::Fingerprint(candidate, ec);
    }
};

// What a fake module will answer. Each load copies it, so the entry in the loader's table can
// serve several loads.
struct FakeVst2Description {
    std::string mName;
    bool mShell = false;
    std::vector<zorvant::vst2::PluginInfo> mPlugins;
};

// Counts its unloads in the loader's mUnloads.
class FakeVst2Module final : public zorvant::vst2::IModule {
public:
    // Keeps a reference to the counter, so the loader that owns it must outlive the modules it
    // hands out.
    FakeVst2Module(FakeVst2Description description, int &unloads)
        : mDescription(std::move(description)), mUnloads(unloads) {}
    // Destroying the module stands for unloading it.
    ~FakeVst2Module() override { ++mUnloads; }
    std::string Name() const override { return mDescription.mName; }
    bool IsShell() const override { return mDescription.mShell; }
    std::vector<zorvant::vst2::PluginInfo> Plugins() const override { return mDescription.mPlugins; }
    std::string LoadError() const override { return {}; }

private:
    FakeVst2Description mDescription;
    int &mUnloads;
};

// Modules by path text; a path without one cannot be loaded.
class FakeVst2Loader final : public NVst2::IModuleLoadAdapter, public FakeFingerprints {
public:
    std::map<std::string, FakeVst2Description> mModules;
    std::vector<std::string> mLoads;
    int mUnloads = 0;

    // A failed load is listed in mLoads but creates no module, so it never reaches mUnloads: one
    // known and one unknown path give two loads and, once the module is released, one unload.
    std::unique_ptr<zorvant::vst2::IModule> Load(const zorvant::filesystem::path &modulePath) override {
        mLoads.push_back(text(modulePath));
        const auto found = mModules.find(text(modulePath));
        if (found == mModules.end()) {
            return nullptr;
        }
        return std::make_unique<FakeVst2Module>(found->second, mUnloads);
    }
    // Forwards for the same reason as in FakeVst3Loader.
    std::string Fingerprint(const zorvant::filesystem::path &modulePath, std::error_code &ec) override {
        return FakeFingerprints::Fingerprint(modulePath, ec);
    }
};

} // namespace zrv_test
