#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV197(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(197); }
void TranslateV200(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(200); }

} // namespace NDocumentVersions
