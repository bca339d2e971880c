#pragma once
// The fader laws of the host's level controls. A fader position (0 to 100 percent of its travel)
// maps to a gain through a law fixed by the control's volume type. Documents of early versions
// stored positions under the old law, piecewise linear in dB; later versions use the new law with
// even dB steps at the top of the travel. The early version steps move stored positions and gains
// from one law to the other through the gain tables kept here.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace NDocumentVersions {

// dB values of a law, one per percent of the travel, from the top (entry 0) down to the bottom.
using TFaderLawDb = std::array<float, 101>;

enum class TFaderLaw : std::uint8_t { kOld = 0, kNew = 1 };

// (min dB, max dB) of a volume type; types without a range give (INT_MIN, INT_MIN).
std::pair<int, int> SFaderDbRange(int volumeType);

// 10 to the power of a twentieth of the dB value, all in single precision.
float SFaderGainOfDb(float dB);

// The old law's position (0 to 100) of a dB value; 0 for types above 3, below the range and for NaN.
float SOldFaderLawPosition(int volumeType, float dB);

// The new law of a type: uniform steps over the upper travel, steps that grow towards the bottom.
TFaderLawDb SNewFaderLawDb(int volumeType, float minDb, float maxDb);
// The same construction from an explicit first step and growth per step.
TFaderLawDb SFaderLawDbFromSteps(float step, float growth, float minDb, float maxDb);

// 101 gains, entry p the gain at p percent of the travel, from dB values listed top first.
std::vector<float> SFaderGainTable(const TFaderLawDb &dbTopFirst);

// The gain table of a volume type (0 to 6) under a law; built once for all types on first use.
const std::vector<float> &SFaderLawTable(int volumeType, TFaderLaw law);

// Gain at a position (0 to 1) by linear interpolation between the table's entries.
float SFaderGainAt(const std::vector<float> &table, float position);
// The same interpolation; a fraction within 2^-17 of a whole percent counts as that percent, the one
// above only when asked (the level converters never snap upwards).
float SInterpolateFaderGain(const std::vector<float> &table, float position, bool snapUpwards);
// Position (0 to 1) of a gain: the inverse of SFaderGainAt over an ascending table.
float SFaderPositionOf(const std::vector<float> &table, float gain);

// The new-law position of the gain that a position has on the old law of the type.
float SConvertFaderPosition(float position, int volumeType);

} // namespace NDocumentVersions
