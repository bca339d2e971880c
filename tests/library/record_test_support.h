#pragma once
// A fresh in-memory library database for the tests of the record operations, with the metadata key
// lookup of the SQL functions installed (as the front end does at start-up) and an in-memory filesystem
// under "//<mem>" for the files that entries stand for.

#include "library/MetadataKeySqlLookup.h"
#include "library/TFileDatabase.h"
#include "library/metadata_keys.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SSetMetadataKeyLookup(SMetadataKeyRegistryLookup());
        ASSERT_TRUE(zorvant::filesystem::register_filesystem(
            zorvant::filesystem::path(u"//<mem>"), std::make_unique<zorvant::filesystem::MemoryFilesystem>()));
        mDatabase = new TFileDatabase(KDbOptionMayCreate);
        mDatabase->OpenInMemory();
    }
    void TearDown() override {
        mDatabase = nullptr;
        zorvant::filesystem::unregister_filesystem(zorvant::filesystem::path(u"//<mem>"));
        SSetMetadataKeyLookup({});
    }

    // "//<mem>/" followed by the name.
    static zorvant::filesystem::path Mem(const std::string &name) {
        return zorvant::filesystem::u8path("//<mem>/" + name);
    }
    // The file with its folders in the in-memory filesystem.
    static zorvant::filesystem::path WriteFile(const std::string &name, const std::string &content) {
        const zorvant::filesystem::path path = Mem(name);
        std::error_code error;
        zorvant::filesystem::create_directories(path.parent_path(), error);
        zorvant::filesystem::File file(path);
        file.open(std::ios::out | std::ios::binary, error) << content;
        file.close(error);
        EXPECT_FALSE(error) << name;
        return path;
    }
    static zorvant::filesystem::path MakeFolder(const std::string &name) {
        const zorvant::filesystem::path path = Mem(name);
        std::error_code error;
        zorvant::filesystem::create_directories(path, error);
        EXPECT_FALSE(error) << name;
        return path;
    }

    void Execute(const std::string &sql) { mDatabase->GetConnection()->Execute(sql.c_str()); }
    // Column 0 of every row as text, joined with ","; "" without a row.
    std::string Query(const std::string &sql) {
        TDbStatementRef query = mDatabase->GetConnection()->CreateStatement(TString::FromUtf8(sql));
        EXPECT_TRUE(query) << sql;
        std::string result;
        bool first = true;
        while (query && query->Next()) {
            std::string value;
            query->GetColumnText(0, value);
            result += (first ? "" : ",") + value;
            first = false;
        }
        return result;
    }
    std::string Column(const std::string &column, std::int32_t fileId) {
        return Query("SELECT " + column + " FROM files WHERE file_id = " + std::to_string(fileId));
    }
    std::string Count(const std::string &tableAndCondition) {
        return Query("SELECT count(*) FROM " + tableAndCondition);
    }
    // The two texts of the entry's current search row.
    std::string SysText(std::int32_t fileId) { return SearchColumn("c0sys", fileId); }
    std::string TagsText(std::int32_t fileId) { return SearchColumn("c1tags", fileId); }
    std::string Id(std::int32_t fileId) { return std::to_string(fileId); }
    static std::string Code(const char (&code)[5]) { return std::to_string(AFileTypes::MakeTypeId(code)); }

    TPtr<TFileDatabase> mDatabase;

private:
    std::string SearchColumn(const char *column, std::int32_t fileId) {
        return Query(std::string("SELECT ") + column +
                     " FROM search_aggregation_content WHERE docid = (SELECT aggr_id FROM files WHERE file_id = " +
                     std::to_string(fileId) + ")");
    }
};
