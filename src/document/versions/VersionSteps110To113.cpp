#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV110(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(110); }
void TranslateV111(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(111); }
void TranslateV112(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(112); }
void TranslateV113(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(113); }

} // namespace NDocumentVersions
