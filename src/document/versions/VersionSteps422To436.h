#pragma once
// The operation of the step of version 431: a colour channel as the two hexadecimal digits of the
// colour text "#RRGGBBAA".

#include "shared/base/TString.h"

namespace NDocumentVersions {

// The channel clamped to 0 .. 255 (NaN as 0) and truncated, in upper-case hexadecimal with at least
// two digits: 255.9 gives "FF", 10 "0A". Old documents may hold any float; without the clamp a channel
// of 256 or -1 would write three or eight digits and break the colour text.
TString SColorChannelHex(float channel);

} // namespace NDocumentVersions
