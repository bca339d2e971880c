#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV368(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(368); }
void TranslateV369(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(369); }

} // namespace NDocumentVersions
