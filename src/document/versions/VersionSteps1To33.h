#pragma once
// The operations that the steps of versions 10, 21 and 30 share or make in parts: sample groups and
// the note events of a player track's sample become audio clips, and a VST device becomes a plug-in
// device with its plug-in description.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// Moves "CurrentStart", "CurrentEnd", "ColorIndex", "Name", "LoopOn" and "LaunchMode" (each required),
// then "LaunchQuantisation" when the group has it, from the group to the event under the same names.
void SMoveClipMembers(LAbstractNode &group, LAbstractNode &event);
// The groups of "Groups" give their clip members to the note events of the player's sample, which
// become audio clips; the emptied groups stay. "Different number of groups and note events." when
// the two lists differ in length.
void SConvertGroupsToClips(LAbstractNode &track);
// The first group of each clip slot gives its clip members to the one note event of the slot's
// automation, which takes the group's place in the slot as an audio clip.
void SConvertSlotsToClips(LAbstractNode &track);
// "VstDevice" to "PluginDevice" with a "PluginDesc" list holding a "VstPluginInfo" of the device's
// name, unique id and program bag; its parameters become "PluginParameter"s.
void SConvertVstDevice(LAbstractNode &device);

} // namespace NDocumentVersions
