#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV12035(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12035); }
void TranslateV12036(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12036); }
void TranslateV12037(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12037); }
void TranslateV12038(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12038); }
void TranslateV12039(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12039); }
void TranslateV12040(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12040); }
void TranslateV12041(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12041); }
void TranslateV12042(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12042); }
void TranslateV12043(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12043); }
void TranslateV12044(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12044); }
void TranslateV12045(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12045); }
void TranslateV12046(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12046); }
void TranslateV12047(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12047); }
void TranslateV12048(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12048); }
void TranslateV12049(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12049); }

} // namespace NDocumentVersions
