#pragma once
// What the front end's tests share: a fixture with a front end on an in-memory library, a query of
// its open database, and a register stub.

#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"
#include "shared/database/LibrarySqlFunctions.h"
#include "shared/database/TDbStatement.h"
#include "shared/oxil-library/IAsyncFileRegister.h"
#include "shared/oxil-library/LFileSystem.h"

#include <gtest/gtest.h>

#include <string>

// A front end on an in-memory library, with the registry's metadata keys; a fixture that does more
// calls this SetUp first and this TearDown last.
class TInMemoryFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        SSetMetadataKeyLookup(SMetadataKeyRegistryLookup());
        mFileSystem = new LFileSystem();
        mFileSystem->OpenInMemoryDatabase();
    }
    void TearDown() override {
        mFileSystem = nullptr;
        SSetMetadataKeyLookup({});
    }

    TPtr<LFileSystem> mFileSystem;
};

// The first column of the first row of a query on the front end's open database, as text ("" for no
// row or NULL).

inline std::string SQueryText(LFileSystem &fileSystem, const char *sql) {
    TDbStatementRef query = fileSystem.GetOpenDatabase()->GetConnection()->CreateStatement(sql);
    std::string value;
    if (query && query->Next())
        query->GetColumnText(0, value);
    return value;
}

// A register that takes every update and does nothing with it; fakes override what they look at.
class TAsyncFileRegisterStub : public IAsyncFileRegister {
public:
    void ReadMetadataForFile(const zorvant::filesystem::path &,
                             const std::function<void(const zorvant::filesystem::path &)> &) override {}
    void AddOrUpdateFile(const zorvant::filesystem::path &, const zorvant::oxil_library::MetadataChanges &) override {}
    void UpdateCloudManagerData(const zorvant::filesystem::path &, const TString &, std::int32_t, const TString &,
                                const TString &, bool, const std::vector<TCloudReference> &) override {}
    void SetColor(std::int32_t, std::int32_t, bool) override {}
    void SetAllColors(std::int32_t, std::int32_t) override {}
    void SetFileKeywords(const std::vector<std::int32_t> &, const std::vector<TString> &,
                         const std::vector<TString> &) override {}
    TUserKeywordsByFile SetPendingExportForKeywordFiles(std::int32_t) override { return {}; }
    TKeywordRenames ApplyKeywordChanges(std::int32_t, const TString &, const TString &) override { return {}; }
    void FileRemoved(const zorvant::filesystem::path &, std::int32_t) override {}
    std::int32_t IncrementUseCount(std::int32_t) override { return 0; }
    void SetUseCount(std::int32_t, std::int32_t) override {}
    void StoreFileMetadataChanges(const TFileMetadataChanges &) override {}
    void UpdateAvailablePacks(const std::vector<TPackRecord> &) override {}
    void UpdateUnavailablePacks(const std::vector<TPackRecord> &) override {}
    void ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &, std::int32_t,
                                          std::optional<std::int32_t>) override {}
};
