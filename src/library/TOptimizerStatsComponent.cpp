/*
 * Keeps watch over SQLite's planner statistics and judges when they are out of date.
 * RegisterStatements prepares for the existence check alone; DBStats must then run on the open
 * connection, creating the statistics if needed and registering the two queries that IsStale
 * depends on. IsStale loads the live row counts and the recorded ones as maps by table name and
 * compares them table by table. mReady carries the state between these calls.
 */
#include "library/TOptimizerStatsComponent.h"

#include "diagnostics/log_line.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "shared/system/TMilliSecondsStamp.h"
#include "streams/AUsageDataWriter.h"

#include <cstdlib>

const char KCheckStatTableExistence[] =
    "SELECT COUNT(*)   FROM sqlite_master   WHERE type = 'table'     AND name = 'sqlite_stat1' ";
// The ordering puts all rows of a table next to each other, which LoadStatTable needs to skip
// repeats by looking at the previous row only.
const char KCurrentOptimizerStatisticsQuery[] = "SELECT tbl, stat   FROM sqlite_stat1   ORDER BY tbl ";
// Scalar subqueries put all counts into one row. Adding or moving one means changing
// kCountedTables in the same way.
const char KCurrentRowCountsQuery[] =
    "SELECT (SELECT COUNT(*) FROM files),        (SELECT COUNT(*) FROM metadata),        (SELECT COUNT(*) FROM "
    "metadata_values),        (SELECT COUNT(*) FROM ancestors),        (SELECT COUNT(*) FROM fe_values),        "
    "(SELECT COUNT(*) FROM keywords),        (SELECT COUNT(*) FROM file_devices) ";

namespace {

// The tables whose sizes KCurrentRowCountsQuery reads, in its column order.
constexpr const char *kCountedTables[] = {"files",     "metadata", "metadata_values", "ancestors",
                                          "fe_values", "keywords", "file_devices"};

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t'; }

} // namespace

void TOptimizerStatsComponent::RegisterStatements() {
    mReady = false;
    TDatabaseControl::RegisterStatement(mDatabase->GetRegistry(),
                                        {"KCheckStatTableExistence", KCheckStatTableExistence});
}

bool TOptimizerStatsComponent::HasStatTable() {
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KCheckStatTableExistence);
    return SNextRowInt(query, 0) > 0;
}

void TOptimizerStatsComponent::DBStats() {
    // A failure on the way leaves the statistics not ready.
    mReady = false;
    if (!HasStatTable()) {
        // The stamp is taken right before the analysis and read right after it, so the reported
        // time leaves out the existence check and the reporting.
        const TMilliSecondsStamp start;
        mDatabase->Analyze();
        const auto elapsed = static_cast<std::int32_t>(start.GetElapsedMs());
        rapidjson::Document event(rapidjson::kObjectType);
        event.AddMember("time-elapsed-ms", elapsed, event.GetAllocator());
        SSendUsageDataEvent("regen-db-stats", event);
        zorvant::logging::openLine(zorvant::logging::kInfo, "uncond-default")
            << "DBStats: DB stats absent; regenerating. Time: " << elapsed;
    }
    TDatabaseControl::RegisterStatement(mDatabase->GetRegistry(),
                                        {"KCurrentOptimizerStatisticsQuery", KCurrentOptimizerStatisticsQuery});
    TDatabaseControl::RegisterStatement(mDatabase->GetRegistry(), {"KCurrentRowCountsQuery", KCurrentRowCountsQuery});
    mReady = true;
}

TRowCountMap TOptimizerStatsComponent::LoadRowCounts() {
    std::int32_t counts[std::size(kCountedTables)] = {};
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KCurrentRowCountsQuery);
    if (query->Next()) {
        // Catches a query and a table list that no longer have the same length; a mere change of
        // order would go unnoticed.
        query->CheckColumnCount(static_cast<std::int32_t>(std::size(kCountedTables)));
        for (std::size_t column = 0; column < std::size(kCountedTables); ++column)
            query->GetColumnInt(static_cast<std::int32_t>(column), counts[column]);
    }
    TRowCountMap rowCounts;
    // Every counted table gets an entry, with 0 if the query gave no row.
    for (std::size_t column = 0; column < std::size(kCountedTables); ++column)
        rowCounts[TString(kCountedTables[column])] = counts[column];
    return rowCounts;
}

TRowCountMap TOptimizerStatsComponent::LoadStatTable() {
    TRowCountMap recorded;
    TString previous;
    TDbStatementRef query = SRegisteredStatement(*mDatabase, KCurrentOptimizerStatisticsQuery);
    while (query->Next()) {
        query->CheckColumnCount(2);
        TString table;
        TString stat;
        query->GetColumnText(0, table);
        query->GetColumnText(1, stat);
        // One row per index of a table: the first in result order counts.
        if (table == previous)
            continue;
        // For rows "files", "5000 12" and "files", "5000 1" the first stores 5000 and the second
        // is skipped.
        recorded[table] = SParseStatRowCount(stat);
        previous = table;
    }
    return recorded;
}

bool TOptimizerStatsComponent::IsStale(float staleFactor) {
    // Before DBStats the two queries are not registered, so this test has to come before the
    // loads.
    if (!mReady || mDatabase->GetConnection() == nullptr)
        return false;
    const TRowCountMap current = LoadRowCounts();
    const TRowCountMap recorded = LoadStatTable();
    // One table beyond the factor is enough to call the statistics stale.
    for (const auto &[table, count] : current) {
        const auto found = recorded.find(table);
        if (found != recorded.end() && SIsBeyondStaleFactor(count, found->second, staleFactor))
            return true;
    }
    return false;
}

std::int32_t SParseStatRowCount(const TString &stat) {
    const std::u16string_view text = stat.View();
    // Cuts at the first space, so "5000 12 1" leaves "5000". Without a space find gives npos and
    // the whole text is taken; a leading space leaves nothing and gives 0.
    const std::u16string_view piece = text.substr(0, text.find(u' '));
    std::size_t at = 0;
    while (at < piece.size() && IsBlank(piece[at]))
        ++at;
    std::int32_t sign = 1;
    if (at < piece.size() && (piece[at] == u'+' || piece[at] == u'-'))
        sign = piece[at++] == u'-' ? -1 : 1;
    // 32-bit arithmetic that wraps rather than overflows.
    std::uint32_t value = 0;
    const std::size_t digits = at;
    while (at < piece.size() && piece[at] >= u'0' && piece[at] <= u'9')
        value = value * 10u + static_cast<std::uint32_t>(piece[at++] - u'0');
    if (at == digits)
        return 0;
    while (at < piece.size() && IsBlank(piece[at]))
        ++at;
    // The whole piece has to be a number: "12x" gives 0, not 12.
    if (at != piece.size())
        return 0;
    // Negating in unsigned arithmetic lets "-2147483648" come out right. Larger values wrap:
    // "4294967297" gives 1.
    return static_cast<std::int32_t>(sign < 0 ? 0u - value : value);
}

// The margin is taken from the current count. With current 1000 and factor 0.5 it is 500: a
// recorded 400 differs by 600 and is stale, a recorded 1500 differs by exactly 500 and is not.
// With current 0, any recorded count other than 0 is stale.
bool SIsBeyondStaleFactor(std::int32_t current, std::int32_t recorded, float factor) {
    const auto difference =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(current) - static_cast<std::uint32_t>(recorded));
    // Converts before negating, because the smallest 32-bit integer has no positive counterpart.
    const float magnitude = difference < 0 ? -static_cast<float>(difference) : static_cast<float>(difference);
    return magnitude > static_cast<float>(current) * factor;
}
