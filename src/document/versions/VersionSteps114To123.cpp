#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV114(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(114); }
void TranslateV115(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(115); }
void TranslateV116(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(116); }
void TranslateV118(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(118); }
void TranslateV119(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(119); }
void TranslateV120(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(120); }
void TranslateV121(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(121); }
void TranslateV122(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(122); }
void TranslateV123(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(123); }

} // namespace NDocumentVersions
