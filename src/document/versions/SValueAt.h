#pragma once
// The base value at a path that the document must have, for the many rows of the version steps that
// read or write a member's value without a presence test: the path is walked with
// LAbstractNode::NodeAtPath, so a missing member or an index out of range is its document error, and
// a node that holds no base value is the wrong-kind error.

#include "document/LAbstractBaseType.h"
#include "document/LAbstractNode.h"

#include <utility>

namespace NDocumentVersions {

LAbstractBaseType &SValueAt(LAbstractNode &node, const char *path);

// The typed getter and setter on it, with their type-mismatch errors.
template <CBaseValueType T> T SGetValueAt(LAbstractNode &node, const char *path) {
    return SValueAt(node, path).GetValue<T>();
}
template <class T> void SSetValueAt(LAbstractNode &node, const char *path, T value) {
    SValueAt(node, path).SetValue(std::move(value));
}

} // namespace NDocumentVersions
