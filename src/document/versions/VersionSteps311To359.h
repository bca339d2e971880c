#pragma once
// The operation that the step of version 358 shares out: the smallest height of a track's lanes.

#include "document/LAbstractNode.h"

#include <cstdint>

namespace NDocumentVersions {

// 17 for a "MidiTrack" or an "AudioTrack"; for a "GroupTrack" its "MinTrackHeight/Value" when it has
// "MinTrackHeight", else 17; 0 for any other class.
std::int32_t SMinTrackHeight(LAbstractNode &track);

} // namespace NDocumentVersions
