#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV281(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(281); }
void TranslateV282(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(282); }
void TranslateV283(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(283); }
void TranslateV284(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(284); }
void TranslateV285(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(285); }
void TranslateV286(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(286); }
void TranslateV287(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(287); }
void TranslateV289(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(289); }
void TranslateV290(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(290); }
void TranslateV292(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(292); }
void TranslateV293(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(293); }
void TranslateV295(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(295); }
void TranslateV298(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(298); }
void TranslateV300(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(300); }
void TranslateV301(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(301); }
void TranslateV302(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(302); }
void TranslateV303(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(303); }
void TranslateV304(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(304); }
void TranslateV305(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(305); }
void TranslateV306(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(306); }
void TranslateV307(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(307); }
void TranslateV309(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(309); }

} // namespace NDocumentVersions
