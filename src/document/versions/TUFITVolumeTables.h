#pragma once
// The gain curves that level converters read: for each volume type 0 to 5 the new fader law's
// gain at every percent of the travel. Made once, on first use, and only read afterwards.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"

#include <vector>

class TUFITVolumeTable : public TForgetable {
public:
    explicit TUFITVolumeTable(std::vector<float> gains) : mGains(std::move(gains)) {}

    // 101 gains; entry p is the gain at p percent of the travel, entry 0 the lowest.
    const std::vector<float> &GetGains() const noexcept { return mGains; }

private:
    std::vector<float> mGains;
};

class TUFITVolumeTables : public TForgetable {
public:
    static constexpr int kTypeCount = 6;

    // The process-wide tables; the function-local static holds the one reference until exit.
    static const TUFITVolumeTables &Instance();

    // The table of a volume type, 0 to kTypeCount - 1.
    const TUFITVolumeTable &GetTable(int volumeType) const;

private:
    TUFITVolumeTables();

    std::vector<TPtr<TUFITVolumeTable>> mTables;
};
