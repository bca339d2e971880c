#pragma once
// The description of a database schema: its tables with their columns and its indices, as the
// schema readers of the framework connection fill it and the library's schema files compare and
// write it.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <vector>

namespace NDbSchema {

// There is no type for real numbers: REAL, DOUBLE and FLOAT columns are None.
enum TType : std::int32_t {
    kNone = 0,
    kBlob = 1,
    kBool = 2,
    kDateTime = 3,
    kDate = 4,
    kInt = 5,
    kNumeric = 6,
    kText = 7,
};

struct TColumn {
    TString mName;
    TType mType = kNone;
    TString mCollation;
    bool mNotNull = false;
    bool mPrimaryKey = false;
    bool mAutoIncrement = false;
    // The default's SQL text; empty without one.
    TString mDefaultValue;
};

struct TTable {
    TString mName;
    bool mVirtual = false;
    std::vector<TColumn> mColumns;
    TString mSql;
};

struct TIndex {
    TString mName;
    std::vector<TString> mColumnNames;
    TString mSql;
};

class TSchema : public TForgetable {
public:
    static TPtr<TSchema> Create();

    std::vector<TTable> mTables;
    std::vector<TIndex> mIndices;
};

} // namespace NDbSchema
