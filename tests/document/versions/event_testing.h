#pragma once
// Helpers of the event helper tests: timeable parameters in event form built from value lists, and
// their event values and times read back.

#include "document/versions/TimeableEvents.h"
#include "step_testing.h"

#include <initializer_list>
#include <vector>

namespace event_testing {

using NDocumentVersions::SAddTimeableEvents;

// A timeable member of the node with one event per value, at times 0, 1, 2 ...
template <class T>
LAbstractNode &AddTimeable(LAbstractNode &node, const char *className, const char *name, const std::vector<T> &values) {
    LAbstractNode &events = SAddTimeableEvents(node, className, name);
    double time = 0.0;
    for (T value : values) {
        if constexpr (std::is_same_v<T, bool>)
            NDocumentVersions::SAddBoolEvent(events, value, time);
        else if constexpr (std::is_same_v<T, float>)
            NDocumentVersions::SAddFloatEvent(events, value, time);
        else
            NDocumentVersions::SAddEnumEvent(events, value, time);
        time += 1.0;
    }
    return *node.Member(name);
}

template <class T> std::vector<T> EventValues(LAbstractNode &parameter) {
    std::vector<T> values;
    NDocumentVersions::SForEachEvent(NDocumentVersions::SEventsOf(parameter), [&values](LAbstractNode &event) {
        values.push_back(step_testing::Value(event.Member("Value")).GetValue<T>());
    });
    return values;
}

inline std::vector<double> EventTimes(LAbstractNode &parameter) {
    std::vector<double> times;
    NDocumentVersions::SForEachEvent(NDocumentVersions::SEventsOf(parameter), [&times](LAbstractNode &event) {
        times.push_back(step_testing::Value(event.Member("Time")).GetValue<double>());
    });
    return times;
}

} // namespace event_testing
