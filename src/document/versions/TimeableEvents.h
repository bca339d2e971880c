#pragma once
// The automation events of a timeable parameter in its oldest stored form: the parameter compound
// holds "ArrangerAutomation" ("ListAutomation") with the list "Events" ("RemoteableList") of
// "BoolEvent", "FloatEvent" or "EnumEvent" elements, each {"Time" Double, "Value"}. These build such
// lists and append to them; the parameters built here have no "Manual" value.

#include "document/LAbstractNode.h"

#include <cstdint>

namespace NDocumentVersions {

// The time of the event that carries a parameter's value before its first automation point: two
// 365-day years before time 0, in seconds.
inline constexpr double kDefaultEventTime = -63072000.0;

// Each appends an event with a fresh list id at the end of the events list.
void SAddBoolEvent(LAbstractNode &events, bool value, double time);
void SAddFloatEvent(LAbstractNode &events, float value, double time);
void SAddEnumEvent(LAbstractNode &events, std::int32_t value, double time);

// A new "TimeableBool" member whose only event, at the default time, holds the value.
void SAddTimeableBoolEvent(LAbstractNode &node, const char *name, bool value);
// A new member of the timeable class with an empty events list, which it gives back.
LAbstractNode &SAddTimeableEvents(LAbstractNode &node, const char *className, const char *name);

// The parameter's "ArrangerAutomation/Events"; a missing member is the missing-member error.
LAbstractNode &SEventsOf(LAbstractNode &parameter);

// The action on each event of the list in order, the count read again before every pass.
template <class F> void SForEachEvent(LAbstractNode &events, F &&action) {
    for (std::int32_t i = 0; i < events.Count(); ++i)
        action(*events.ElementAt(i));
}

} // namespace NDocumentVersions
