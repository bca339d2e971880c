#pragma once
// The version steps that renumber stored colours when the host's colour set changed. Registered in
// the version-step table: 65 for "Clip,AudioClip,MidiClip", 66 for "SampleData" (both TranslateV65),
// 365 for the clip, sample, scene, track, branch, group device, song preference and branch preset
// classes that kColorStep365Classes lists.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// The classes of the step of version 365, as the table takes them.
extern const char *const kColorStep365Classes;

// The old colour index at "ColorIndex/Value" becomes the nearest palette index.
void TranslateV65(LAbstractNode *node, LAbstractNode *root);
// The colour members ("ColorIndex", "MacroColorIndex[0]" to "[7]", "DefaultTrackColor") are
// renumbered into the new palette order: old colour indices of clips, samples and song preferences,
// colour ids of the other classes. Absent members are passed over.
void TranslateV365(LAbstractNode *node, LAbstractNode *root);

} // namespace NDocumentVersions
