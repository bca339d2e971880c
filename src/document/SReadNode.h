#pragma once
// Reads one stored value of a class from a binary document into a node tree: the kind of node
// follows from the class (a base type, or the kind of its compound model), and the node reads
// itself (LAbstractNode::Read). Used for documents of older versions, which the version steps
// rewrite before they are loaded into objects.

#include "shared/base/TPtr.h"

class ABinStream;
class LAbstractNode;
class TClassId;
class TDocumentSchema;

// The node that stands for the value; failures are document errors, and the nodes made so far are
// released.
TPtr<LAbstractNode> SReadNode(ABinStream &stream, const TClassId &classId, const TDocumentSchema *schema);
