#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV404(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(404); }
void TranslateV405(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(405); }
void TranslateV406(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(406); }
void TranslateV407(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(407); }
void TranslateV411(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(411); }
void TranslateV412(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(412); }
void TranslateV413(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(413); }

} // namespace NDocumentVersions
