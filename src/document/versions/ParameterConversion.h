#pragma once
// Passing a parameter's stored numbers through a value converter: its automation values and its MIDI
// controller range, or one "Value" alone. Values outside the converter's input range (NaN among them)
// are held at the ends of its output range instead of being converted.
//
// The path parts are ended by a null pointer, as for SNodeAtPathV. The converter is taken by counted
// pointer, so one made just for the call (SLevelConverter (type)) dies when the call is done.

#include "document/LAbstractNode.h"
#include "document/versions/TUFITConverter.h"
#include "shared/base/TPtr.h"

namespace NDocumentVersions {

// Rewrites the node's Float member "Value"; a missing "Value" is the missing-member error.
void SClampValue(LAbstractNode &node, const TUFITConverter &converter);

// SClampValue on the node at the path; nothing when the path is absent.
void SClampValueAt(LAbstractNode *node, TPtr<TUFITConverter> converter, const char *first, ...)
    __attribute__((sentinel));

// The parameter at the path: every event "Value" of its "ArrangerAutomation/Events", then its
// "MidiControllerRange" "Min" and "Max" when it has that range; nothing when the path is absent. The
// automation list is required of a parameter that exists. The manual value is left alone.
void SConvertParameter(LAbstractNode *node, TPtr<TUFITConverter> converter, const char *first, ...)
    __attribute__((sentinel));

// A fader position 0..1 to the gain range of the volume type. Only the types 0 to 5 have a volume
// table: a converter of any other type takes the range of type 3, but converting with it ends the
// process at the volume tables' assertion. The steps pass 0 to 4.
TPtr<TUFITConverterLevel> SLevelConverter(int volumeType);

} // namespace NDocumentVersions
