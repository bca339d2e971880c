#pragma once
// Helpers of the version-step toolkit tests: small trees of an old document built in a line.

#include "document/LAbstractBaseType.h"
#include "document/LAbstractNode.h"
#include "document/node_testing.h"

#include <string>
#include <vector>

namespace step_testing {

using node_testing::Compound;
using node_testing::NodeError;

inline LAbstractBaseType &Value(LAbstractNode *node) { return static_cast<LAbstractBaseType &>(*node); }

// The member names of the node in order.
inline std::vector<std::string> MemberNames(const LAbstractNode &node) {
    std::vector<std::string> names;
    for (const LAbstractNode::TMember *member : node.Members())
        names.push_back(member->Name().ToStdString());
    return names;
}

inline float FloatAt(LAbstractNode &node, const char *path) { return Value(node.NodeAtPath(path)).GetValue<float>(); }

// A list member of the node with elements of the class, each holding a Float "Value".
inline LAbstractNode *AddFloatList(LAbstractNode &node, const char *name, const char *elementClass,
                                   std::initializer_list<float> values) {
    LAbstractNode *list = node.AddNewMember("RemoteableList", NNodeKind::kList, name);
    for (float value : values)
        list->AddNewElement(elementClass, NNodeKind::kCompound, list->Count())->AddFloat("Value", value);
    return list;
}

// A parameter compound with automation events of the values and a manual "Value".
inline LAbstractNode *AddParameter(LAbstractNode &node, const char *name, std::initializer_list<float> events,
                                   float manual) {
    LAbstractNode *parameter = node.AddNewCompoundMember("TimeableFloat", name);
    LAbstractNode *automation = parameter->AddNewCompoundMember("ArrangerAutomation", "ArrangerAutomation");
    AddFloatList(*automation, "Events", "FloatEvent", events);
    parameter->AddFloat("Value", manual);
    return parameter;
}

} // namespace step_testing
