#pragma once
// TFileRefMap: the file-reference map, a small SQLite file of sample mappings (a source reference of
// type, pack id and reference text redirected to a destination reference) and pack names. Document
// code reaches it through the current TFileRefEncoder. The process-wide map is made without a file:
// it holds no mappings and prepares no queries.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/database/IDatabase.h"
#include "shared/database/TDbStatement.h"

#include <string>

class TFileRefMap : public TForgetable {
public:
    // Opens the file at the path (journal off), creating its tables when it is writable and no file
    // was there; an empty path or any failure, a file without the map's tables included, leaves the map
    // without a database and without queries.
    TFileRefMap(const std::u16string &path, bool readOnly);

    // A new map that also becomes the process-wide one.
    static TPtr<TFileRefMap> Create(const std::u16string &path, bool readOnly);
    // The process-wide map, made on first use without a file, read-only; kept until exit.
    static TPtr<TFileRefMap> Instance();

    IDatabase *GetDatabase() const noexcept { return mDatabase.Get(); }
    bool HasOpenDatabase() const { return mDatabase && mDatabase->IsOpen(); }
    // Both are null unless the database is open.
    TDbStatement *GetMappingQuery() const noexcept { return mMappingQuery.Get(); }
    TDbStatement *GetPackNameQuery() const noexcept { return mPackNameQuery.Get(); }

private:
    void OpenDatabase(const std::u16string &path, bool readOnly);
    void CloseDatabase();

    // Declared before the statements, so the statements are released before their connection.
    TPtr<IDatabase> mDatabase;
    TPtr<TDbStatement> mMappingQuery;
    TPtr<TDbStatement> mPackNameQuery;
};
