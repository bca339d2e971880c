#pragma once
// The operations of the steps of versions 38 to 61: the bands of the eight-band equaliser, the
// retrigger switch, routing targets of the audio inputs, and the parts of the record and plug-in
// steps as functions of their own.

#include "document/LAbstractNode.h"
#include "shared/base/TString.h"

#include <cstdint>

namespace NDocumentVersions {

// Adds the band ("Eq8Band") with its "ParameterA" ("Eq8BandParameter") and moves the node's old
// members that it has into it as "IsOn", "Mode", "Freq", "Gain" and "Q"; a moved mode of band 0 or 3
// has its events remapped to the new filter modes. mode may be null (the bands without a mode).
void SConvertEq4Band(LAbstractNode &node, const char *band, const char *isOn, const char *mode, const char *freq,
                     const char *gain, const char *q, std::int32_t index);
// A new band that is switched off: its "IsOn" is a TimeableBool with the one event false.
void SAddEq8Band(LAbstractNode &node, const char *band);
// "RetriggerMode" (a RemoteableBool false) when the node has none.
void SAddRetriggerMode(LAbstractNode &node);
// "Target", "LowerDisplayString" and "UpperDisplayString" of a routable: a negative index names the
// stereo pair -index - 1, any other one the mono channel of that index.
void SSetRoutingTarget(LAbstractNode &routable, std::int32_t index, const TString &base, const TString &upper);
// A deep copy without its "ModulationTarget" and "KeyMidi" (both required).
TPtr<LAbstractNode> SCloneWithoutModulation(const LAbstractNode &node);
// Whether the key-MIDI mapping has a MIDI channel (its "Midi/Channel/Value" is not -1), and whether
// its key text is one unit long.
bool SHasMidiChannel(LAbstractNode &keyMidi);
bool SIsSingleKey(LAbstractNode &keyMidi);
// A "PluginDevice" whose first plug-in description is an "AuPluginInfo" becomes an "AuPluginDevice".
void SConvertAuPluginDevice(LAbstractNode &device);

} // namespace NDocumentVersions
