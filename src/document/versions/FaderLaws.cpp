/*
 * Computes the old and new fader laws as tables of 101 gains and converts positions between them.
 * A law is first laid out as dB values from the top of the travel down, then turned into an
 * ascending gain table. Converting a position reads its gain from the old table and searches the
 * new table for that gain. The tables are built together on first use and shared by later calls,
 * which only read them.
 */
#include "document/versions/FaderLaws.h"

#include "shared/string/assert.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace NDocumentVersions {

namespace {

constexpr int kTypeCount = 7;
constexpr float kHugeStep = 3.40282347e+38f;

// Values this close to 0 are the accumulated error of the steps, not a level.
float Flush(float value) { return std::fabs(value) < 9.99999975e-05f ? 0.0f : value; }

// base - slope * distance, rounded once as the laws were computed.
float Segment(float base, float slope, float distance) { return std::fmaf(-slope, distance, base); }

// Inverts the old law sampled at every whole dB of the range: d[b] is the dB value at which the
// position reaches 100 - b.
TFaderLawDb InvertOldLaw(int volumeType, int minDb, int maxDb) {
    const int count = maxDb - minDb + 1;
    std::vector<float> q(count);
    float dB = static_cast<float>(minDb);
    // Stores 100 minus the position, so q falls from 100 at minDb to 0 at maxDb, matching the
    // top-first order of d.
    for (int k = 0; k < count; ++k, dB += 1.0f)
        q[k] = 100.0f - SOldFaderLawPosition(volumeType, dB);

    TFaderLawDb d{};
    float b = 100.0f;
    int i = 0;
    // Walks b down from 100 while i climbs through the whole dB values. For type 0, q[0] is 100
    // and gives d[100] = -70; q[1] is 99.5 and is passed; q[2] is 99 and gives d[99] = -68.
    while (i < count && b >= 0.0f) {
        const auto slot = static_cast<std::size_t>(b);
        if (q[i] == b) {
            d[slot] = static_cast<float>(i + minDb);
            b -= 1.0f;
        } else if (q[i] < b && i > 0) {
            // The wanted position lies between two whole dB values, so it is interpolated. For
            // type 0 and b = 4, the neighbours are q = 5 at -1 dB and q = 0 at 0 dB, which gives
            // about 1/5 - 1 = -0.8 dB. Index i stays put, as one dB can span several percent.
            d[slot] = (q[i - 1] - b) / (q[i - 1] - q[i]) + static_cast<float>((i - 1) + minDb);
            b -= 1.0f;
        }
        if (q[i] > b)
            ++i;
    }
    return d;
}

using TTables = std::array<std::vector<float>, 2 * kTypeCount>;

TTables BuildTables() {
    TTables tables;
    for (int type = 0; type < kTypeCount; ++type) {
        const auto [minDb, maxDb] = SFaderDbRange(type);
        // Old and new law of a type sit side by side, at 2 * type and 2 * type + 1; SFaderLawTable
        // relies on this layout.
        std::vector<float> &oldLaw = tables[2 * type];
        std::vector<float> &newLaw = tables[2 * type + 1];
        newLaw = SFaderGainTable(SNewFaderLawDb(type, static_cast<float>(minDb), static_cast<float>(maxDb)));
        // Types 4 to 6 came after the old law and never had one of their own.
        oldLaw = type <= 3 ? SFaderGainTable(InvertOldLaw(type, minDb, maxDb)) : newLaw;
    }
    return tables;
}

} // namespace

std::pair<int, int> SFaderDbRange(int volumeType) {
    switch (volumeType) {
    case 0:
        return {-70, 0};
    case 1:
        return {-70, 6};
    case 2:
        return {-40, 3};
    case 3:
        return {-70, 24};
    case 4:
        return {-66, 6};
    case 5:
        return {-42, 0};
    case 6:
        return {-70, 6};
    default:
        return {INT_MIN, INT_MIN};
    }
}

float SFaderGainOfDb(float dB) { return std::pow(10.0f, 0.05f * dB); }

float SOldFaderLawPosition(int volumeType, float dB) {
    switch (volumeType) {
    case 0:
        if (dB >= -6.0f)
            return Segment(100.0f, 5.00000048f, std::fabs(dB));
        if (dB >= -30.0f)
            return Segment(70.0f, 2.08333349f, std::fabs(dB + 6.0f));
        if (dB >= -70.0f)
            return Segment(20.0f, 0.5f, std::fabs(dB + 30.0f));
        return 0.0f;
    case 1:
    case 2:
    case 3: {
        static constexpr float kTopDb[] = {0.0f, 6.0f, 3.0f, 24.0f};
        static constexpr float kTopSlope[] = {0.0f, 3.33333349f, 4.44444466f, 1.33333337f};
        // The top segment falls from 100 at the type's maximum to 60 at -6 dB, so its slope is 40
        // divided by that span: 40 / 12 for type 1, 40 / 9 for type 2, 40 / 30 for type 3.
        if (dB >= -6.0f)
            return Segment(100.0f, kTopSlope[volumeType], std::fabs(dB - kTopDb[volumeType]));
        if (dB >= -30.0f)
            return Segment(60.0f, 1.66666675f, std::fabs(dB + 6.0f));
        if (volumeType == 2) {
            if (dB >= -40.0f) {
                const float distance = std::fabs(dB + 30.0f);
                return 20.0f - (distance + distance);
            }
            return 0.0f;
        }
        if (dB >= -70.0f)
            return Segment(20.0f, 0.5f, std::fabs(dB + 30.0f));
        return 0.0f;
    }
    default:
        return 0.0f;
    }
}

TFaderLawDb SNewFaderLawDb(int volumeType, float minDb, float maxDb) {
    switch (volumeType) {
    case 0:
    case 1:
    case 3:
        return SFaderLawDbFromSteps(0.400000006f, 0.0399999991f, minDb, maxDb);
    case 2:
        return SFaderLawDbFromSteps(0.400000006f, 0.0f, minDb, maxDb);
    case 4:
    case 5:
        // The factor is 1/101, so the step is the whole dB range divided by 101.
        return SFaderLawDbFromSteps((maxDb - minDb) * 0.00990098994f, 0.0f, minDb, maxDb);
    case 6:
        return SFaderLawDbFromSteps(0.600000024f, 0.0149999997f, minDb, maxDb);
    default:
        return SFaderLawDbFromSteps(kHugeStep, kHugeStep, minDb, maxDb);
    }
}

TFaderLawDb SFaderLawDbFromSteps(float step, float growth, float minDb, float maxDb) {
    TFaderLawDb v{};
    v[0] = Flush(maxDb);
    for (int k = 1; k <= 59; ++k)
        v[k] = Flush(v[k - 1] - step);
    for (int j = 0; j <= 36; ++j) {
        v[60 + j] = Flush(v[59 + j] - step);
        step += growth;
    }
    // The last three steps shrink evenly so that the law lands on the bottom of the range.
    const float rest = v[96] - step;
    // Chosen so that the last three steps, each changed by shrink once more than the one before,
    // add up to rest - minDb: 3 * step + 6 * shrink. For type 0, step is 1.88 and rest is -66.92,
    // so shrink is about -0.427 and the steps are about 1.453, 1.027 and 0.6, ending at -70.
    const float shrink = std::fmaf(step, -0.5f, -((minDb - rest) * 0.166666672f));
    v[97] = Flush(rest);
    float next = step + shrink;
    v[98] = Flush(v[97] - next);
    next += shrink;
    v[99] = Flush(v[98] - next);
    v[100] = minDb;
    return v;
}

std::vector<float> SFaderGainTable(const TFaderLawDb &dbTopFirst) {
    std::vector<float> gains(dbTopFirst.size());
    for (std::size_t p = 0; p < gains.size(); ++p)
        gains[p] = SFaderGainOfDb(dbTopFirst[dbTopFirst.size() - 1 - p]);
    return gains;
}

const std::vector<float> &SFaderLawTable(int volumeType, TFaderLaw law) {
    // The type indexes the tables directly, so callers must keep to 0 to 6.
    ZRV_ASSERT(volumeType >= 0 && volumeType < kTypeCount);
    static const TTables tables = BuildTables();
    return tables[2 * volumeType + (law == TFaderLaw::kNew ? 1 : 0)];
}

float SFaderGainAt(const std::vector<float> &table, float position) {
    return SInterpolateFaderGain(table, position, true);
}

float SInterpolateFaderGain(const std::vector<float> &table, float position, bool snapUpwards) {
    // The negated comparison sends NaN to the bottom entry too. That entry is the gain of the
    // lowest dB value, not 0: about 0.000316 for -70 dB.
    if (!(position > 0.0f))
        return table.front();
    if (position >= 1.0f)
        return table.back();
    const int i = static_cast<int>(position * 100.0f);
    // The index comes from a single-precision product that may round up, while this one is in
    // double, so the fraction can be slightly negative: 0.29f gives index 29 and a fraction just
    // below 0, which the snap below sets to 0.
    double f = static_cast<double>(position) * 100.0 - i;
    // Snap fractions within the float rounding of a whole percent onto it.
    if (f <= 0x1p-17)
        f = 0.0;
    else if (snapUpwards && f >= 1.0 - 0x1p-17)
        f = 1.0;
    const double low = table[i];
    return static_cast<float>(std::fma(f, table[i + 1], std::fma(-low, f, low)));
}

float SFaderPositionOf(const std::vector<float> &table, float gain) {
    const auto above = std::upper_bound(table.begin(), table.end(), gain);
    if (above == table.begin())
        return 0.0f;
    if (above == table.end())
        return 1.0f;
    // Here table[k - 1] <= gain < table[k], so the divisor is above 0. A gain halfway between
    // entries 40 and 41 gives k = 41, fraction 0.5 and position 0.405.
    const auto k = above - table.begin();
    const float fraction = (gain - table[k - 1]) / (table[k] - table[k - 1]);
    return static_cast<float>((static_cast<double>(fraction) + static_cast<double>(k - 1)) * 0.01);
}

float SConvertFaderPosition(float position, int volumeType) {
    // For type 0, position 0.5 lies at -15.6 dB on the old law. The new law reaches that after 39
    // steps of 0.4 dB from the top, so the result is about 0.61.
    return SFaderPositionOf(SFaderLawTable(volumeType, TFaderLaw::kNew),
                            SFaderGainAt(SFaderLawTable(volumeType, TFaderLaw::kOld), position));
}

} // namespace NDocumentVersions
