#pragma once
// The document root of a step that reads it. The table's contract hands every step the root, but a
// caller may pass none; such a step refuses with the document error "Version step <version> needs the
// document root" instead of following a null pointer.

#include "document/LAbstractNode.h"

#include <cstdint>

namespace NDocumentVersions {

LAbstractNode &SRequireRoot(LAbstractNode *root, std::int32_t version);

} // namespace NDocumentVersions
