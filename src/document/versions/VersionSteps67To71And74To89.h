#pragma once
// The operations of the steps of versions 67 to 89: envelope times of the sampler's envelopes on their
// new ranges, the sampler's LFO with its retrigger switch, and the gain factor of a resonant filter
// that the volume compensation of versions 88 and 89 divides by.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// Converts the envelope's class and renames its segments to "AttackTime", "DecayTime", "SustainLevel"
// and "ReleaseTime"; the times move from 0.05..20000 (attack) and 5..60000 (decay, release) to
// 0.1..20000 and 1..60000.
void SConvertEnvelopeTimes(LAbstractNode &envelope, const char *fromClass, const char *toClass);
// "InstrumentVandrelLfo" to "VandrelLfo" with a "Retrigger" that is on for the LFO types 1 to 4, and
// its frequency from 0.05..30 to 0.01..30.
void SConvertVandrelLfo(LAbstractNode &lfo);
// The gain of a filter of resonance q at the position c of its filter type, for the share b of the
// resonance's boost: 1 for q not above 1 (NaN included), else (1 - w) + w / q with w = b, or b scaled
// down between the positions 2 and 4.
float SFilterGainFactor(float q, float b, float c);

} // namespace NDocumentVersions
