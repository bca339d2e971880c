#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV403(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(403); }
void TranslateV11202(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(11202); }
void TranslateV12010(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12010); }

} // namespace NDocumentVersions
