/*
 * Builds a parameter in two moves: the TimeableEvents helpers add it with a one-event list, then
 * the new member is looked up by name and given its "Manual" value. The lookup finds the compound
 * only because the first move has already added it, so the two lines of a builder cannot change
 * places. The class tests compare the node's whole id with a list that is parsed on the first call
 * and kept in a function-local static.
 */
#include "document/versions/TimeableBuilders.h"

#include "document/SParseClassIdList.h"
#include "document/TVersionStep.h"
#include "document/versions/TimeableEvents.h"

#include <vector>

namespace NDocumentVersions {

// The parameter and its events list come first, so a name the node already has fails before anything
// is added; the one event and "Manual" carry the same value.
void SAddTimeableBool(LAbstractNode &node, const char *name, bool value) {
    SAddBoolEvent(SAddTimeableEvents(node, "TimeableBool", name), value, kDefaultEventTime);
    node.Member(name)->AddNewCompoundMember("RemoteableBool", "Manual")->AddBool("Value", value);
}

void SAddTimeableFloat(LAbstractNode &node, const char *name, float value) {
    SAddFloatEvent(SAddTimeableEvents(node, "TimeableFloat", name), value, kDefaultEventTime);
    node.Member(name)->AddNewCompoundMember("RemoteableFloat", "Manual")->AddFloat("Value", value);
}

void SAddTimeableEnum(LAbstractNode &node, const char *name, std::int32_t value) {
    SAddEnumEvent(SAddTimeableEvents(node, "TimeableEnum", name), value, kDefaultEventTime);
    // The manual value is an Int, the same type as the "Value" of the enum event, so both hold the
    // number unchanged.
    node.Member(name)->AddNewCompoundMember("RemoteableEnum", "Manual")->AddInt("Value", value);
}

bool SIsTimeableBool(const LAbstractNode &node) {
    static const std::vector<TClassId> classes = SParseClassIdList("TimeableBool");
    return SContainsClassId(classes, node.ClassId());
}

bool SIsTimeableEnum(const LAbstractNode &node) {
    static const std::vector<TClassId> classes =
        SParseClassIdList("TimeableEnum,TimeablePluginEnum,TimeableTimeSignature");
    return SContainsClassId(classes, node.ClassId());
}

bool SIsTimeableFloat(const LAbstractNode &node) {
    static const std::vector<TClassId> classes =
        SParseClassIdList("TimeableFloat,TimeablePluginFloat,TimeableSongTempo");
    return SContainsClassId(classes, node.ClassId());
}

} // namespace NDocumentVersions
