/*
 * Reads a typed "Value" and removes what held it through a scope guard, so that the removal also
 * happens when the read throws. The members of TMemberTaker share one template that drops the
 * whole member, while STakeStringValue drops just the "Value" of the node it is given.
 */
#include "document/versions/TMemberTaker.h"

#include "document/versions/StepNodeAccess.h"

namespace NDocumentVersions {
namespace {

template <class T> T Take(LAbstractNode *node, const char *name, T defaultValue) {
    if (node == nullptr || !node->HasMember(name))
        return defaultValue;
    LAbstractNode *member = node->Member(name);
    if (member == nullptr)
        return defaultValue;
    // Set before "Value" is looked up, so a member without one is removed too. The result is built
    // before the guard runs, while the node still exists.
    const TScopeExit removal = SRemoveMemberOnExit(node, name);
    LAbstractNode *value = SMemberIfPresent(member, "Value");
    if (value == nullptr)
        return defaultValue;
    return SBaseValue(*value).GetValue<T>();
}

} // namespace

double TMemberTaker::TakeFollowTime() { return Take<double>(mNode, "FollowTime", 1.0); }

int TMemberTaker::TakeInt(const char *name) { return Take<int>(mNode, name, 0); }

float TMemberTaker::TakeFloat(const char *name, float defaultValue) { return Take<float>(mNode, name, defaultValue); }

TString STakeStringValue(LAbstractNode &node) {
    LAbstractNode *value = SMemberIfPresent(&node, "Value");
    if (value == nullptr)
        return TString();
    const TScopeExit removal = SRemoveMemberOnExit(&node, "Value");
    return SBaseValue(*value).GetValue<TString>();
}

TScopeExit SRemoveMemberOnExit(LAbstractNode *node, const char *name) {
    // Captures two pointers and no text: the node and the characters of name must outlive the
    // guard.
    return TScopeExit([node, name] { node->RemoveMember(name); });
}

} // namespace NDocumentVersions
