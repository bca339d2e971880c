#pragma once
// Readers that step a library query and turn its rows into records. Columns are taken strictly by
// position; before reading a row each reader (but SReadExportRow) checks that the statement has at
// least the columns it reads, and a narrower statement throws TException.
//
// The readers that step to the end hold the statement through a reference that resets it when they
// return or throw; the single-row readers leave the statement to the caller that holds it.

#include "library/LabelStatementBlocks.h"
#include "library/TFileData.h"
#include "shared/database/TDbStatement.h"

#include <vector>

// The twenty columns every file query selects, in this order.
inline constexpr const char *KFileDataColumnsSql = ZRV_SQL_FILE_ROW_DIRECT;

// Steps once: false when no row is left, else `out` gets the row.
bool SReadFileData(TDbStatement &statement, TFileData &out);
std::vector<TFileData> SQueryToFileDataVector(TDbStatementRef statement);

// The plug-in list: file_id, name, file_type, place_id, place name, device path, device_id,
// device_arch, colors, use_count, short type name. Every row is a 'plug' entry.
std::vector<TFileData> SQueryToPluginFileDataVector(TDbStatementRef statement);

// One row per metadata value of a pack: file_id, name, key, int_value, str_value, file_type,
// direct_match (a pack without metadata comes with a NULL key). One record per file_id, in the order
// of first appearance. An address value that is no URL throws TException.
std::vector<TPackRecord> SQueryToPackVector(TDbStatementRef statement);

// file_id, parent_id, file_type, name, colors, value, key: each file once with an empty value, then
// once per "keyword" and "user-keyword" value. One record per file_id, in the order of first appearance.
std::vector<TExportData> SQueryToExportDataVector(TDbStatementRef statement);
// The current row's file_id, parent_id, file_type, place_id, folder_kind, name, colors; does not step.
TExportData SReadExportRow(TDbStatement &statement);
// Adds the keyword values of all rows (value text, key) to the record.
void SReadExportableMetadata(TExportData &record, TDbStatementRef statement);

std::vector<std::int32_t> SQueryToIdVector(TDbStatementRef statement);
// Column 0 of every row as text, in the statement's order.
std::vector<TString> SQueryToNameVector(TDbStatementRef statement);
// id, colors, a third value.
std::vector<TIdColorRow> SQueryToIdColorRows(TDbStatementRef statement);

// Steps once over file_id, use_count, colors: false when no row is left.
bool SReadFileUsageRow(TDbStatement &statement, TFileUsage &out);
