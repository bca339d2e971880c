/*
 * Appends typed events to a list and builds the nested compounds that hold such a list. One
 * template writes the three kinds of event, which differ only in the event class and the type of
 * "Value". SAddTimeableEvents gives back the innermost list, so its result can go straight into
 * one of the event functions, as SAddTimeableBoolEvent does.
 */
#include "document/versions/TimeableEvents.h"

#include "document/versions/StepNodeAccess.h"

namespace NDocumentVersions {
namespace {

template <class T>
void AddEvent(LAbstractNode &events, const char *eventClass, const char *valueClass, T value, double time) {
    // The count as index puts the event behind those already there; times are not compared, so the
    // list keeps the order of the calls.
    LAbstractNode *event = events.AddNewElement(eventClass, NNodeKind::kCompound, events.Count());
    SBaseValue(*event->AddNewMember("Double", NNodeKind::kBaseType, "Time")).SetValue(time);
    SBaseValue(*event->AddNewMember(valueClass, NNodeKind::kBaseType, "Value")).SetValue(value);
}

} // namespace

void SAddBoolEvent(LAbstractNode &events, bool value, double time) {
    AddEvent(events, "BoolEvent", "Bool", value, time);
}

void SAddFloatEvent(LAbstractNode &events, float value, double time) {
    AddEvent(events, "FloatEvent", "Float", value, time);
}

void SAddEnumEvent(LAbstractNode &events, std::int32_t value, double time) {
    AddEvent(events, "EnumEvent", "Int", value, time);
}

void SAddTimeableBoolEvent(LAbstractNode &node, const char *name, bool value) {
    SAddBoolEvent(SAddTimeableEvents(node, "TimeableBool", name), value, kDefaultEventTime);
}

LAbstractNode &SAddTimeableEvents(LAbstractNode &node, const char *className, const char *name) {
    LAbstractNode *parameter = node.AddNewMember(className, NNodeKind::kCompound, name);
    LAbstractNode *automation = parameter->AddNewMember("ListAutomation", NNodeKind::kCompound, "ArrangerAutomation");
    return *automation->AddNewMember("RemoteableList", NNodeKind::kList, "Events");
}

LAbstractNode &SEventsOf(LAbstractNode &parameter) { return *parameter.NodeAtPath("ArrangerAutomation/Events"); }

} // namespace NDocumentVersions
