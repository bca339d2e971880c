#pragma once
// The envelope parameters that the instruments' range steps convert under each envelope they hold,
// in the order the steps convert them: the times alone, or the times with the levels between them.

#include "document/versions/TRangeRow.h"

#include <array>

namespace NDocumentVersions {

inline constexpr std::array<TRangeMember, 6> kEnvelopeTimeRanges{{
    {"AttackTime", TRangeConverter::Log10(0.1f, 20000)},
    {"DecayTime", TRangeConverter::Log10(1, 60000)},
    {"LoopTime", TRangeConverter::Log10(0.2f, 20000)},
    {"ReleaseTime", TRangeConverter::Log10(1, 60000)},
    {"RepeatTime", TRangeConverter::Quanting(0, 14)},
    {"TimeVelScale", TRangeConverter::Quanting(-100, 100)},
}};

inline constexpr std::array<TRangeMember, 10> kEnvelopeLevelAndTimeRanges{{
    {"AttackLevel", TRangeConverter::Level(0)},
    {"AttackTime", TRangeConverter::Log10(0.1f, 20000)},
    {"DecayLevel", TRangeConverter::Level(0)},
    {"DecayTime", TRangeConverter::Log10(1, 60000)},
    {"LoopTime", TRangeConverter::Log10(0.2f, 20000)},
    {"ReleaseLevel", TRangeConverter::Level(0)},
    {"ReleaseTime", TRangeConverter::Log10(1, 60000)},
    {"RepeatTime", TRangeConverter::Quanting(0, 14)},
    {"SustainLevel", TRangeConverter::Level(0)},
    {"TimeVelScale", TRangeConverter::Quanting(-100, 100)},
}};

} // namespace NDocumentVersions
