#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV11201(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(11201); }
void TranslateV12001(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12001); }
void TranslateV12002(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12002); }
void TranslateV12003(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12003); }
void TranslateV12004(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12004); }
void TranslateV12005(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12005); }
void TranslateV12007(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12007); }
void TranslateV12008(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12008); }
void TranslateV12009(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12009); }
void TranslateV12011(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12011); }
void TranslateV12012(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12012); }

} // namespace NDocumentVersions
