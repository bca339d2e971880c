#pragma once
// The schema readers of the framework connection: the tables and indices of an open database read
// from SQLite's catalogue, without SQLite's own objects and without the shadow tables of full-text
// tables.
//
// Table and index names come out of the database file itself, so they are bound as values of the
// pragma functions, never pasted into SQL: a name with a quote, a blank or a bracket is read like any
// other.

#include "shared/database/IDatabase.h"
#include "shared/database/NDbSchema.h"
#include "shared/database/TSqliteApi.h"

#include <vector>

namespace NDbSchema {

// Empty when the connection is not open. Failures throw IDatabase::TDatabaseException.
TPtr<TSchema> SReadSchema(IDatabase &database, ISqliteApi &api);
TTable SReadTable(IDatabase &database, ISqliteApi &api, const TString &name, const TString &sql);
TTable SReadVirtualTable(IDatabase &database, const TString &name, const TString &sql);
TIndex SReadIndex(IDatabase &database, const TString &name, const TString &sql);

TType SColumnTypeOf(const TString &declaredType);
// SQLite's own tables and automatic indices ("sqlite_" in any case).
bool SIsSqliteObjectName(const TString &name);
// A shadow table of one of the FTS3/FTS4 tables read so far.
bool SIsShadowTable(const TString &name, const std::vector<TString> &virtualTableNames);

} // namespace NDbSchema
