#pragma once
// TPackLabelDbComponent: the browser's pack view and the pack records of the library. A pack is a
// record below "<packs>" ('vpak' available, 'upck' unavailable) or a library folder, a place of kind
// 0 or 6 ('lfld'). Under a hot-swap target or a search the view keeps the library folders that hold
// something fitting, none of them a direct match.

#include "library/TDatabaseControl.h"
#include "library/TFileData.h"
#include "library/THotSwapFilter.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class TFileDatabase;

extern const char KLoadAllAvailablePacksQuery[];
extern const char KLoadAllPacksQuery[];
extern const char KLoadAllPacksQuery_FilterByFileTypeQuery[];
extern const char KLoadAllPacks_ChainInInstrumentHotswapQuery[];
extern const char KLoadAllPacks_ChainInInstrumentSearchHotswapQuery[];
extern const char KLoadAllPacks_HotswapQuery[];
extern const char KLoadAllPacks_InstrumentHotswapQuery[];
extern const char KLoadAllPacks_InstrumentSearchHotswapQuery[];
extern const char KLoadAllPacks_SearchAndFilterByFileTypeQuery[];
extern const char KLoadAllPacks_SearchHotswapQuery[];
extern const char KLoadAllPacks_SearchQuery[];
extern const char KLoadAllUnavailablePacksQuery[];

// Packs by name: h := 2h xor unit over the UTF-16 units, from 0.
struct TPackNameHash {
    std::size_t operator()(const TString &name) const noexcept;
};
using TPackMap = std::unordered_map<TString, TPackRecord, TPackNameHash>;

class TPackLabelDbComponent final : public TNoopDatabaseComponent {
public:
    explicit TPackLabelDbComponent(TFileDatabase *database) : mDatabase(database) {}

    // In registration order.
    static std::span<const TStatementDef> StatementDefinitions();
    void RegisterStatements() override;

    // The search text is UTF-8; one of at most two columns lists without searching.
    std::vector<TPackRecord> LoadAllPacks(const std::string &text, const THotSwapFilter &filter);

    // Makes the stored packs of the query (an SQL text of this component without parameters) those of
    // the list, in one transaction: a pack is written when it is new or differs from the stored one of
    // its name, and a stored pack the list does not name is removed. Of two stored packs with one name
    // only the first read takes part.
    void UpdatePacks(const char *sql, const std::vector<TPackRecord> &packs);
    void UpdateAvailablePacks(const std::vector<TPackRecord> &packs);
    void UpdateUnavailablePacks(const std::vector<TPackRecord> &packs);

private:
    TFileDatabase *mDatabase;
};

// Each binds the statement its arguments choose and hands it over without running it.
TDbStatementRef SBindLoadAllPacksQuery(TFileDatabase &database, const std::string &text, const THotSwapFilter &filter);
TDbStatementRef SBindPacksQuery(TFileDatabase &database, const std::string &text,
                                std::optional<std::int32_t> fileKindMask);
TDbStatementRef SBindPacksHotswapQuery(TFileDatabase &database, const std::string &text, const THotSwapFilter &filter);
TDbStatementRef SBindPacksInstrumentHotswapQuery(TFileDatabase &database, const std::string &text,
                                                 const THotSwapFilter &filter);

// The packs of the registered statement of that text (one without parameters), each under its name;
// of two packs with one name the first read stays.
TPackMap SLoadPackMap(const char *sql, TFileDatabase &database);
