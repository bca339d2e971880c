#pragma once
// Helpers of the version-step toolkit and step tests: small trees of an old document built in a line,
// the difference of two trees, and the process-wide table as start-up builds it. The runner that
// applies the table's steps to a tree is step_runner.h.

#include "document/LAbstractBaseType.h"
#include "document/LAbstractNode.h"
#include "document/node_testing.h"
#include "document/versions/TVersionStepTable.h"
#include "document/versions/VersionStepRegistrations.h"
#include "shared/base/TArray.h"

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

// A base-type member of the class ("String", "Double", "Long", ...) holding the value.
template <class T>
LAbstractNode *AddValue(LAbstractNode &node, const char *className, const char *name, const T &value) {
    LAbstractNode *member = node.AddNewMember(className, NNodeKind::kBaseType, name);
    Value(member).SetValue(value);
    return member;
}

inline LAbstractNode *AddString(LAbstractNode &node, const char *name, const char16_t *text) {
    return AddValue(node, "String", name, TString(text));
}

// The bytes a document keeps a path in (a file reference's "Data"): UTF-16 units, little-endian, and
// the terminating zero unit.
inline TArray<unsigned char> PathBytes(std::u16string_view text) {
    TArray<unsigned char> bytes(static_cast<std::int32_t>(2 * text.size() + 2));
    unsigned char *out = bytes.WritableData();
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char16_t unit = i < text.size() ? text[i] : u'\0';
        out[2 * i] = static_cast<unsigned char>(unit & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    return bytes;
}

// Empty when the trees are equal, else the path to the first difference and its message.
inline std::string DifferenceOf(const LAbstractNode &left, const LAbstractNode &right) {
    LAbstractNode::TDifference difference;
    if (left.Equals(right, &difference))
        return std::string();
    std::string text;
    for (const TString &element : difference.mPath)
        text += element.ToStdString() + "/";
    return text + ": " + difference.mMessage.ToStdString();
}

// The process-wide table built as start-up builds it; whatever a test adds to it is taken out again
// when the scope ends, so that the tests of one process do not see each other's entries.
class TBuiltTableScope {
public:
    TBuiltTableScope() : mSaved((NDocumentVersions::InitVersionSteps(), NDocumentVersions::SVersionStepTable())) {}
    ~TBuiltTableScope() { NDocumentVersions::SVersionStepTable() = mSaved; }
    TBuiltTableScope(const TBuiltTableScope &) = delete;
    TBuiltTableScope &operator=(const TBuiltTableScope &) = delete;

private:
    NDocumentVersions::TVersionStepTable mSaved;
};

} // namespace step_testing
