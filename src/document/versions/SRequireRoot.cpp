/*
 * Turns the root pointer into a reference, so a step checks once and needs no null tests
 * afterwards.
 */
#include "document/versions/SRequireRoot.h"

#include "document/SThrowDocumentError.h"
#include "shared/base/SFormat.h"

namespace NDocumentVersions {

LAbstractNode &SRequireRoot(LAbstractNode *root, std::int32_t version) {
    if (root == nullptr)
        SThrowDocumentError(SFormat(TFormatter("Version step $1 needs the document root").Arg(version)));
    return *root;
}

} // namespace NDocumentVersions
