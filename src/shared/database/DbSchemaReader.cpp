#include "shared/database/DbSchemaReader.h"

#include "shared/base/TNarrowString.h"
#include "shared/database/TDbStatement.h"

#include <array>

namespace NDbSchema {

namespace {

constexpr const char *kCatalogueQuery = "SELECT type,name,tbl_name,sql FROM sqlite_master WHERE type IN ('table', "
                                        "'index')";
constexpr const char *kTableInfoQuery = "SELECT cid,name,type,\"notnull\",dflt_value,pk FROM pragma_table_info(:name)";
constexpr const char *kIndexInfoQuery = "SELECT seqno,cid,name FROM pragma_index_info(:name)";

// CreateStatement has logged a failed prepare and answers an empty reference; reading on without
// the statement would crash, so the failure is thrown.
TPtr<TDbStatement> SPrepare(IDatabase &database, const char *sql) {
    TPtr<TDbStatement> statement = database.CreateStatement(sql);
    if (!statement)
        throw IDatabase::TDatabaseException(database.GetErrorCode(), TString::FromUtf8(database.GetErrorMessage()));
    return statement;
}

struct TTableInfoRow {
    TString mName;
    TString mDeclaredType;
    std::int32_t mNotNull = 0;
    TString mDefault;
    std::int32_t mPrimaryKey = 0;
};

// Calls row once for each column of the table. The column numbers below are positions in the
// SELECT list of kTableInfoQuery, so the two have to change together. info is made anew for each
// row and passed by reference, so the callback must copy what it keeps.
template <class TRowFunction> void SForEachTableInfoRow(IDatabase &database, const TString &name, TRowFunction row) {
    TDbStatementRef statement(SPrepare(database, kTableInfoQuery));
    statement->BindText(":name", name);
    while (statement->Next()) {
        statement->CheckColumnCount(6);
        TTableInfoRow info;
        std::int32_t cid = 0;
        statement->GetColumnInt(0, cid);
        statement->GetColumnText(1, info.mName);
        statement->GetColumnText(2, info.mDeclaredType);
        statement->GetColumnInt(3, info.mNotNull);
        statement->GetColumnText(4, info.mDefault);
        statement->GetColumnInt(5, info.mPrimaryKey);
        row(info);
    }
}

} // namespace

TPtr<TSchema> SReadSchema(IDatabase &database, ISqliteApi &api) {
    // A closed database gives null, which callers can tell from the empty schema of an open
    // database without tables.
    if (!database.IsOpen())
        return nullptr;
    TPtr<TSchema> schema = TSchema::Create();
    std::vector<TString> virtualTableNames;
    TDbStatementRef catalogue(SPrepare(database, kCatalogueQuery));
    while (catalogue->Next()) {
        catalogue->CheckColumnCount(4);
        TString type, name, tableName, sql;
        catalogue->GetColumnText(0, type);
        catalogue->GetColumnText(1, name);
        catalogue->GetColumnText(2, tableName);
        catalogue->GetColumnText(3, sql);
        if (type == "table") {
            if (sql.Contains("CREATE VIRTUAL TABLE")) {
                schema->mTables.push_back(SReadVirtualTable(database, tableName, sql));
                // SIsShadowTable compares with the names collected so far, so a virtual table's
                // row has to come before those of its shadow tables.
                virtualTableNames.push_back(tableName);
            } else if (!SIsShadowTable(tableName, virtualTableNames) && !SIsSqliteObjectName(tableName)) {
                schema->mTables.push_back(SReadTable(database, api, tableName, sql));
            }
        } else if (type == "index") {
            // Drops the sqlite_autoindex_ entries that SQLite makes for UNIQUE and PRIMARY KEY
            // constraints.
            if (!SIsSqliteObjectName(name))
                schema->mIndices.push_back(SReadIndex(database, name, sql));
        }
    }
    return schema;
}

TTable SReadVirtualTable(IDatabase &database, const TString &name, const TString &sql) {
    TTable table;
    table.mName = name;
    table.mVirtual = true;
    table.mSql = sql;
    SForEachTableInfoRow(database, name, [&](const TTableInfoRow &row) {
        TColumn column;
        column.mName = row.mName;
        column.mType = kText;
        column.mNotNull = true;
        table.mColumns.push_back(column);
    });
    return table;
}

TTable SReadTable(IDatabase &database, ISqliteApi &api, const TString &name, const TString &sql) {
    TTable table;
    table.mName = name;
    table.mSql = sql;
    const TNarrowString tableUtf8 = name.ToUtf8();
    SForEachTableInfoRow(database, name, [&](const TTableInfoRow &row) {
        const char *declaredType = nullptr;
        const char *collation = nullptr;
        int notNull = 0;
        int primaryKey = 0;
        int autoIncrement = 0;
        const TNarrowString columnUtf8 = row.mName.ToUtf8();
        // Called for the collation and the autoincrement flag, which table_info does not report;
        // the other column properties come from the row. A collation left null becomes an empty
        // string.
        api.sqlite3_table_column_metadata(database.GetConnection(), nullptr, tableUtf8.Data(), columnUtf8.Data(),
                                          &declaredType, &collation, &notNull, &primaryKey, &autoIncrement);
        TColumn column;
        column.mName = row.mName;
        column.mType = SColumnTypeOf(row.mDeclaredType);
        column.mCollation = collation ? TString(collation) : TString();
        column.mNotNull = row.mNotNull != 0;
        // pk is the column's 1-based position in the primary key, so the second column of a
        // two-column key has 2 and still counts.
        column.mPrimaryKey = row.mPrimaryKey != 0;
        column.mAutoIncrement = autoIncrement != 0;
        column.mDefaultValue = row.mDefault;
        table.mColumns.push_back(column);
    });
    return table;
}

TIndex SReadIndex(IDatabase &database, const TString &name, const TString &sql) {
    TIndex index;
    index.mName = name;
    index.mSql = sql;
    TDbStatementRef statement(SPrepare(database, kIndexInfoQuery));
    statement->BindText(":name", name);
    while (statement->Next()) {
        statement->CheckColumnCount(3);
        std::int32_t seqno = 0, cid = 0;
        TString columnName;
        statement->GetColumnInt(0, seqno);
        statement->GetColumnInt(1, cid);
        statement->GetColumnText(2, columnName);
        // Names are kept in the order the rows arrive; seqno and cid are read but not stored.
        index.mColumnNames.push_back(columnName);
    }
    return index;
}

// Some words must match in full, others as a prefix, which admits a length: "varchar(20)" is
// upper-cased, begins with VARCHAR and gives kText, and "DECIMAL(10,2)" gives kNumeric.
// Floating-point words give kNone, the same as an unknown or empty type.
TType SColumnTypeOf(const TString &declaredType) {
    const TString upper = declaredType.ToUpper();
    auto is = [&](std::initializer_list<const char *> words) {
        for (const char *word : words)
            if (upper == word)
                return true;
        return false;
    };
    auto beginsWith = [&](std::initializer_list<const char *> words) {
        for (const char *word : words)
            if (upper.StartsWith(word))
                return true;
        return false;
    };
    if (is({"INT", "INTEGER", "TINYINT", "SMALLINT", "MEDIUMINT", "BIGINT", "INT2", "INT8"}))
        return kInt;
    if (is({"TEXT"}) || beginsWith({"CHARACTER", "VARCHAR", "NCHAR", "NVARCHAR"}) || is({"CLOB"}))
        return kText;
    if (is({"REAL", "DOUBLE", "FLOAT"}))
        return kNone;
    if (is({"NUMERIC"}) || beginsWith({"DECIMAL"}))
        return kNumeric;
    if (is({"DATE"}))
        return kDate;
    if (is({"DATETIME"}))
        return kDateTime;
    if (is({"BLOB"}))
        return kBlob;
    if (beginsWith({"BOOLEAN"}))
        return kBool;
    return kNone;
}

bool SIsSqliteObjectName(const TString &name) { return name.ToLower().StartsWith("sqlite_"); }

bool SIsShadowTable(const TString &name, const std::vector<TString> &virtualTableNames) {
    static constexpr std::array<const char *, 5> kSuffixes = {"_content", "_segments", "_segdir", "_docsize", "_stat"};
    const TString lowerName = name.ToLower();
    for (const TString &virtualName : virtualTableNames) {
        if (!name.StartsWith(virtualName))
            continue;
        // For a virtual table "Notes", "Notes_content" matches, while "Notes_archive" passes the
        // prefix test but has none of the suffixes and is kept as an ordinary table.
        for (const char *suffix : kSuffixes) {
            TString shadow = virtualName;
            shadow += suffix;
            if (shadow.ToLower() == lowerName)
                return true;
        }
    }
    return false;
}

TPtr<TSchema> TSchema::Create() { return TPtr<TSchema>(new TSchema()); }

} // namespace NDbSchema
