#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV142(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(142); }
void TranslateV143(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(143); }
void TranslateV144(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(144); }
void TranslateV145(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(145); }
void TranslateV146(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(146); }
void TranslateV147(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(147); }
void TranslateV148(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(148); }
void TranslateV149(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(149); }
void TranslateV150(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(150); }
void TranslateV152(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(152); }
void TranslateV153(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(153); }
void TranslateV154(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(154); }
void TranslateV155(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(155); }
void TranslateV156(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(156); }
void TranslateV157(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(157); }
void TranslateV159(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(159); }
void TranslateV160(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(160); }

} // namespace NDocumentVersions
