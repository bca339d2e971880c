#pragma once
// The built-in devices whose parameters changed meaning: each walker finds the devices of its class
// below the start node (the steps pass a track's "DeviceChain/DeviceChain") and rewrites the
// parameter's own value where it changed, and its automation on the track.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// "Reverb" "RoomType": 0, 1, 2 become 1, 2, 3 (automation only).
void SUpgradeReverbRoomType(LAbstractNode *start, LAbstractNode &track);
// "Grendt" "Stage1_Shaper_Type" to "Stage3_Shaper_Type": old item 11 becomes 4, items 4 to 10 move
// up by one (automation only).
void SUpgradeGrendtShapers(LAbstractNode *start, LAbstractNode &track);
// "Zephrane" "Algorithm_Type": 0, 1, 2, 3 become 0, 2, 3, 1, the manual value first.
void SUpgradeZephraneAlgorithm(LAbstractNode *start, LAbstractNode &track);
// "Caldrone" "Spread" through SCaldroneSpread: manual value, controller range, then automation.
void SUpgradeCaldroneSpread(LAbstractNode *start, LAbstractNode &track);
// "InstrumentYorra": the LFO macro 2 of engines A and B where the LFO generator type is 2; the
// device itself stands for the owner, so its automation holds nothing to rewrite.
void SUpgradeYorraLfos(LAbstractNode *start);

// The redrawn spread curve through (0.1, 1.0), (0.5, 0.5) and (2.0, 0.0), linear beyond (no clamp).
float SCaldroneSpread(float x);
// 0.4 x + (1 - x): the macro's new scale when the generator type is 2.
float SYorraLfoMacro(float x);
// When type and macro are there and the type's "Manual/Value" is 2: the macro's manual value and,
// with an owner, its controller range and its automation on the owner through SYorraLfoMacro. A type
// without "Manual/Value" is the missing-member error.
void SConvertYorraLfoMacro(LAbstractNode *type, LAbstractNode *macro, LAbstractNode *owner);

} // namespace NDocumentVersions
