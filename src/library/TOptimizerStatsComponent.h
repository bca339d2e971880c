#pragma once
// TOptimizerStatsComponent: looks after the statistics that SQLite's query planner reads from
// sqlite_stat1 (written by "ANALYZE"). DBStats regenerates them when the table is missing; IsStale
// tells whether the row counts they recorded have moved too far from the current size of the
// library's main tables.
//
// The two statistics queries are registered only by DBStats: a statement that reads sqlite_stat1
// cannot be prepared while that table does not exist, and a library may be opened without it.

#include "library/TDatabaseControl.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <map>

class TFileDatabase;

extern const char KCheckStatTableExistence[];
extern const char KCurrentOptimizerStatisticsQuery[];
extern const char KCurrentRowCountsQuery[];

// Row counts by table name.
using TRowCountMap = std::map<TString, std::int32_t>;

class TOptimizerStatsComponent final : public TNoopDatabaseComponent {
public:
    explicit TOptimizerStatsComponent(TFileDatabase *database) : mDatabase(database) {}

    // Every open starts not ready: statistics queries prepared on an earlier connection are never run.
    void RegisterStatements() override;
    void OnClosed() override { mReady = false; }

    bool HasStatTable();
    // Runs "ANALYZE" when sqlite_stat1 is missing, then registers the statistics queries.
    void DBStats();
    bool IsReady() const noexcept { return mReady; }
    // False until DBStats ran on the open connection. Tables that sqlite_stat1 does not name are
    // not compared.
    bool IsStale(float staleFactor);
    TRowCountMap LoadRowCounts();
    // The row count sqlite_stat1 recorded for each table: that of its first row in table order.
    TRowCountMap LoadStatTable();

private:
    TFileDatabase *mDatabase;
    bool mReady = false;
};

// The row count at the head of a sqlite_stat1 stat text; 0 when it does not begin with an integer.
std::int32_t SParseStatRowCount(const TString &stat);
// |current - recorded| > current * factor, in single precision.
bool SIsBeyondStaleFactor(std::int32_t current, std::int32_t recorded, float factor);
