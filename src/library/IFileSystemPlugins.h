#pragma once
// IFileSystemPlugins: the scanner's whole view of the library database. The scan drivers find
// modules, record plug-ins and settle scan states through these operations and nothing else; the
// plug-in scan component of TFileDatabase carries them out on the plug-in tables and the library
// front end forwards to it.

#include "shared/base/TString.h"
#include "shared/database/transaction.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Scan state of a module or plug-in row. A process that ends during a scan leaves 0 behind.
enum EPluginScanState : std::int32_t {
    kScanStateUnfinished = 0,
    kScanStateScanned = 1,
    kScanStateFailed = 2,
    kScanStateNotAPlugin = 3,
    kScanStateMarkedForRetry = 4,
};

// Format codes, the "arch" column. 0 means every format where an operation allows it.
inline constexpr std::int32_t kPluginFormatAll = 0;
inline constexpr std::int32_t kPluginFormatVst2 = 2;
inline constexpr std::int32_t kPluginFormatVst3 = 3;

// The processor bit of the machine the scanner runs on and loads plug-ins for.
inline constexpr std::int32_t kProcessorMaskNative = 1;

struct TFindModuleResult {
    std::int32_t mModuleId = 0;
    bool mFound = false;
    std::int32_t mScanState = 0;
};

// One plug-in row with the columns of its module and domain.
struct TPluginData {
    std::int32_t mPluginId = 0;
    std::int32_t mModuleId = 0;
    bool mEnabled = false;
    zorvant::filesystem::path mPath;
    zorvant::filesystem::path mRelativePath;
    TString mName;
    TString mVendor;
    TString mVersion;
    TString mSdkVersion;
    TString mDomainId;
    TString mDeviceId;
    std::int32_t mScanState = 0;
    std::int32_t mProcessor = 0;
    std::int32_t mFlags = 0;
};

// One module of a domain.
struct TPluginModuleRow {
    std::int32_t mModuleId = 0;
    zorvant::filesystem::path mPath;
    zorvant::filesystem::path mRelativePath;
    std::int32_t mArch = 0;
    std::int32_t mProcessor = 0;
    std::int32_t mScanState = 0;
    TString mDomainId;
    std::string mFingerprint;
};

namespace zorvant::database {
class Database;
}

// While one is held, the writes of the plug-in tables join one exclusive transaction (each
// operation's own transaction nests in it and only the outermost commit writes), so that they
// become durable together, with one commit. It is rolled back when it goes uncommitted, and it is
// empty when no database is open.
class TPluginTablesTransaction {
public:
    TPluginTablesTransaction() = default;
    TPluginTablesTransaction(std::shared_ptr<zorvant::database::Database> database,
                             zorvant::database::Transaction transaction)
        : mDatabase(std::move(database)), mTransaction(std::move(transaction)) {}
    TPluginTablesTransaction(TPluginTablesTransaction &&) noexcept = default;
    TPluginTablesTransaction &operator=(TPluginTablesTransaction &&) = delete;

    // A failed commit raises TException (the database error's text); the transaction is over then.
    void Commit();

private:
    // Declared first, so that the transaction ends before the connection may go.
    std::shared_ptr<zorvant::database::Database> mDatabase;
    zorvant::database::Transaction mTransaction;
};

using TPluginDataVector = std::vector<TPluginData>;
using TPluginModuleRows = std::vector<TPluginModuleRow>;

class IFileSystemPlugins {
public:
    // Finds the module by path, domain and processor mask, else inserts it in state 0 with its
    // domain row.
    virtual TFindModuleResult FindOrAddModule(const zorvant::filesystem::path &path, std::int32_t arch,
                                              std::int32_t processorMask, const TString &domainId,
                                              const std::string &fingerprint,
                                              const zorvant::filesystem::path &relativePath) = 0;
    // The module's stored plug-ins, unfinished ones first (none, and deleted, with deleteStored);
    // the module takes the fingerprint and state 0.
    virtual TPluginDataVector LoadModulePlugins(std::int32_t moduleId, const std::string &fingerprint,
                                                bool deleteStored) = 0;
    // A new plug-in row in state 0, not enabled; its id.
    virtual std::int32_t AddPluginCandidate(std::int32_t moduleId, const TString &name) = 0;
    virtual void ConfirmPlugin(std::int32_t pluginId, const TString &deviceId, const TString &name,
                               const TString &vendor, const TString &version, const TString &sdkVersion,
                               std::int32_t flags) = 0;
    virtual void SetModuleScanStateOk(std::int32_t moduleId) = 0;
    virtual void SetModuleScanState(std::int32_t moduleId, std::int32_t scanState) = 0;
    // Settles the states an interrupted run left behind.
    virtual void MarkUnfinishedScansFailed(std::int32_t processorMask) = 0;
    virtual void RemoveDomains(std::int32_t arch, std::int32_t processorMask,
                               const std::vector<TString> &domainIds) = 0;
    // Unfinished modules first, then by module id.
    virtual TPluginModuleRows ModulesInDomain(std::int32_t arch, std::int32_t processorMask,
                                              const TString &domainId) = 0;
    virtual void RemoveModuleDomain(const std::vector<std::int32_t> &moduleIds, const TString &domainId) = 0;
    // Every module in state 0 or 4 of any format and domain, one row per domain row of it (an orphan
    // with an empty domain id), in no order; the rows carry their own format code.
    virtual TPluginModuleRows UnfinishedModules(std::int32_t processorMask) = 0;
    // Whether a module row of the id is stored, of any format; module ids are never used again.
    virtual bool ModuleExists(std::int32_t moduleId) = 0;
    virtual TPluginDataVector SelectPlugins(std::int32_t arch, std::int32_t processorMask, bool okOnly) = 0;
    virtual void SetPluginEnabled(std::int32_t pluginId, bool enabled) = 0;
    virtual void SetDomainEnabled(std::int32_t arch, std::int32_t processorMask, const TString &domainId,
                                  bool enabled) = 0;
    virtual std::vector<TString> DeviceIdsByGlob(std::int32_t processorMask, const TString &pattern) = 0;
    // fileType: the enumerator of the file-type registry.
    virtual bool ResetScannerVersionForPreliminaryDeviceIds(std::int32_t fileType) = 0;
    // Joins the writes of the operations called until it is committed (see TPluginTablesTransaction).
    // No plug-in code may run while one is open: a plug-in that ends the process would take the
    // transaction's writes with it.
    virtual TPluginTablesTransaction BeginPluginTablesTransaction() = 0;

protected:
    // Nobody deletes through this interface.
    ~IFileSystemPlugins() = default;
};
