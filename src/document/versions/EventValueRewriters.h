#pragma once
// Rewriting the values of a parameter's automation events (its "ArrangerAutomation/Events") or of a
// node's own "Value": through a remap table, by truncation, from one log10 range to another and from
// the old to the new fader law. The parameter's manual value is never touched. An error ends the
// rewrite; the values rewritten before it stay rewritten.

#include "document/LAbstractNode.h"

#include <cstdint>
#include <span>

namespace NDocumentVersions {

// Entry i is the new value of the old value i.
using TRemapTable = std::span<const std::int32_t>;

// Every event's Int value v becomes table[v]; a value outside the table is "Enum value out of range".
// Nothing for a parameter without automation.
void SRemapEnumEvents(LAbstractNode &parameter, TRemapTable table);
// Every event's Float value becomes table[v truncated toward zero]; outside the table is
// "Enum (Float) value out of range". The automation list is required.
void SRemapFloatEnumEvents(LAbstractNode &parameter, TRemapTable table);
// The same on the node's own required "Value".
void SRemapEnumValue(LAbstractNode &node, TRemapTable table);
void SRemapFloatEnumValue(LAbstractNode &node, TRemapTable table);

// Every event's Float value loses its fraction.
void STruncateFloatEvents(LAbstractNode &parameter);
// Normalised event values of the log10 user range oldMin..oldMax become those of newMin..newMax;
// user values outside the new range are held at its ends.
void SRescaleLog10Events(LAbstractNode &parameter, float oldMin, float oldMax, float newMin, float newMax);
// Event values move from the old to the new fader law of the volume type (0, 1 or 2).
void SRecurveEvents(LAbstractNode &parameter, int volumeType);
// The largest Float event value (NaN values passed over); -3.4028233e38 for no events. A value that
// is no Float is the type-mismatch error.
float SMaxFloatEvent(LAbstractNode &parameter);

} // namespace NDocumentVersions
