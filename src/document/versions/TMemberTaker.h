#pragma once
// Takes a value out of a member that a newer version no longer has: the member's "Value" is read and
// the member removed, on every way out (a read that fails included). A missing member, or one without
// a "Value", answers the default; a missing member leaves the node as it was.

#include "document/LAbstractNode.h"
#include "shared/base/TScopeExit.h"
#include "shared/base/TString.h"

namespace NDocumentVersions {

class TMemberTaker {
public:
    // The node whose members are taken; may be null, and then every take answers its default.
    explicit TMemberTaker(LAbstractNode *node) noexcept : mNode(node) {}

    // The double "Value" of "FollowTime"; 1.0 by default.
    double TakeFollowTime();
    // 0 by default.
    int TakeInt(const char *name);
    float TakeFloat(const char *name, float defaultValue);

private:
    LAbstractNode *mNode;
};

// The text of the node's "Value", which then goes, also when reading it fails; the empty text and no
// change when the node has no "Value".
TString STakeStringValue(LAbstractNode &node);

// A guard that removes the node's member when the scope ends; the member must be there then.
TScopeExit SRemoveMemberOnExit(LAbstractNode *node, const char *name);

} // namespace NDocumentVersions
