#include "document/versions/TUFITVolumeTables.h"

#include "document/versions/FaderLaws.h"
#include "shared/string/assert.h"

using namespace NDocumentVersions;

namespace {

std::vector<float> VolumeTypeGains(int volumeType) {
    const auto [minDb, maxDb] = SFaderDbRange(volumeType);
    const auto low = static_cast<float>(minDb);
    const auto high = static_cast<float>(maxDb);
    // These curves were fixed with the step of types 4 and 5 divided by 101, where the fader law
    // multiplies by its reciprocal; the two differ in the last bit for type 4, and the stored
    // gains must stay as they were.
    if (volumeType == 4 || volumeType == 5)
        return SFaderGainTable(SFaderLawDbFromSteps((high - low) / 101.0f, 0.0f, low, high));
    return SFaderGainTable(SNewFaderLawDb(volumeType, low, high));
}

} // namespace

TUFITVolumeTables::TUFITVolumeTables() {
    mTables.reserve(kTypeCount);
    for (int type = 0; type < kTypeCount; ++type)
        mTables.emplace_back(new TUFITVolumeTable(VolumeTypeGains(type)));
}

const TUFITVolumeTables &TUFITVolumeTables::Instance() {
    static const TPtr<TUFITVolumeTables> instance(new TUFITVolumeTables());
    return *instance;
}

const TUFITVolumeTable &TUFITVolumeTables::GetTable(int volumeType) const {
    ZRV_ASSERT(volumeType >= 0 && volumeType < kTypeCount);
    return *mTables[volumeType];
}
