/*
 * Rebuilds a timeable parameter's automation under another value type, event by event, and moves
 * members between nodes. The conversions look up the old event list first, append a new timeable
 * to the target and give it one event per old event, with the old time and the converted value.
 * Where the old parameter is replaced, it is removed only after the loop, because the list being
 * read belongs to it.
 */
#include "document/versions/EventTypeChanges.h"

#include "document/versions/StepNodeAccess.h"
#include "document/versions/TimeableEvents.h"
#include "shared/base/TPtr.h"

#include <cmath>

namespace NDocumentVersions {
namespace {

// The new parameter is built under this name first, so that it cannot collide with the member it
// replaces when owner and target are one node.
constexpr const char *kTemporaryName = "TemporaryName";

double TimeOf(LAbstractNode &event) { return SBaseValue(*event.Member("Time")).GetValue<double>(); }
LAbstractBaseType &ValueOf(LAbstractNode &event) { return SBaseValue(*event.Member("Value")); }

// The events of the owner's required member.
LAbstractNode &EventsOfMember(LAbstractNode &owner, const char *name) { return SEventsOf(*owner.Member(name)); }

} // namespace

void SEnumEventsToBool(LAbstractNode &node, const char *enumName, const char *boolName) {
    LAbstractNode &source = EventsOfMember(node, enumName);
    LAbstractNode &flags = SAddTimeableEvents(node, "TimeableBool", boolName);
    SForEachEvent(source, [&flags](LAbstractNode &event) {
        SAddBoolEvent(flags, ValueOf(event).GetValue<std::int32_t>() != 0, TimeOf(event));
        // The flag above has to be taken before the value is lowered, since 1 becomes 0 here: 0
        // gives false and 0, 1 gives true and 0, 3 gives true and 2.
        const std::int32_t lowered = ValueOf(event).GetValue<std::int32_t>() - 1;
        ValueOf(event).SetValue(lowered > 0 ? lowered : 0);
    });
}

void SConvertEventsToTimeableFloat(LAbstractNode &owner, const char *name, LAbstractNode &target, const char *newName) {
    LAbstractNode &source = EventsOfMember(owner, name);
    LAbstractNode &floats = SAddTimeableEvents(target, "TimeableFloat", kTemporaryName);
    SForEachEvent(source, [&floats](LAbstractNode &event) {
        SAddFloatEvent(floats, static_cast<float>(ValueOf(event).GetValue<std::int32_t>()), TimeOf(event));
    });
    // The old member goes before the rename, which lets newName equal name on one node. The source
    // reference must not be used from here on.
    owner.RemoveMember(name);
    target.RenameMember(kTemporaryName, newName);
}

void SConvertBoolEventsToEnum(LAbstractNode &owner, const char *name, LAbstractNode &target, const char *newName,
                              std::int32_t falseValue, std::int32_t trueValue) {
    LAbstractNode &source = EventsOfMember(owner, name);
    LAbstractNode &enums = SAddTimeableEvents(target, "TimeableEnum", newName);
    SForEachEvent(source, [&](LAbstractNode &event) {
        SAddEnumEvent(enums, ValueOf(event).GetValue<bool>() ? trueValue : falseValue, TimeOf(event));
    });
}

void SConvertFilterToFilter2(LAbstractNode &node, LAbstractNode &target) {
    LAbstractNode &source = EventsOfMember(node, "FilterToFilter2");
    LAbstractNode &flags = SAddTimeableEvents(target, "TimeableBool", kTemporaryName);
    SForEachEvent(source, [&flags](LAbstractNode &event) {
        const float value = ValueOf(event).GetValue<float>();
        // NaN compares unequal to 0, so it needs its own test to come out as false.
        SAddBoolEvent(flags, value != 0.0f && !std::isnan(value), TimeOf(event));
    });
    node.RemoveMember("FilterToFilter2");
    target.RenameMember(kTemporaryName, "FilterControllee");
}

LAbstractNode *SMoveMember(LAbstractNode &from, LAbstractNode &to, const char *name, const char *newName,
                           bool mandatory) {
    if (!mandatory && !from.HasMember(name))
        return nullptr;
    // Holds a reference to the node across the gap between its removal from one parent and its
    // adding to the other. Removing first also frees the name when both parents are one node.
    const TPtr<LAbstractNode> moved(from.Member(name));
    from.RemoveMember(name);
    const char *target = newName != nullptr ? newName : name;
    to.AddMember(moved.Get(), target);
    return to.Member(target);
}

} // namespace NDocumentVersions
