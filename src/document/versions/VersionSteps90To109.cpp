#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV90(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(90); }
void TranslateV91(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(91); }
void TranslateV92(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(92); }
void TranslateV93(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(93); }
void TranslateV94(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(94); }
void TranslateV95(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(95); }
void TranslateV96(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(96); }
void TranslateV97(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(97); }
void TranslateV98(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(98); }
void TranslateV99(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(99); }
void TranslateV100(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(100); }
void TranslateV101(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(101); }
void TranslateV102(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(102); }
void TranslateV103(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(103); }
void TranslateV104(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(104); }
void TranslateV105(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(105); }
void TranslateV106(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(106); }
void TranslateV107(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(107); }
void TranslateV108(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(108); }
void TranslateV109(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(109); }

} // namespace NDocumentVersions
