#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV201(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(201); }
void TranslateV202(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(202); }
void TranslateV203(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(203); }
void TranslateV204(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(204); }
void TranslateV205(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(205); }
void TranslateV206(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(206); }
void TranslateV207(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(207); }
void TranslateV208(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(208); }
void TranslateV209(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(209); }
void TranslateV210(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(210); }
void TranslateV211(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(211); }
void TranslateV212(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(212); }
void TranslateV213(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(213); }
void TranslateV214(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(214); }
void TranslateV215(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(215); }
void TranslateV216(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(216); }
void TranslateV217(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(217); }
void TranslateV218(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(218); }
void TranslateV219(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(219); }
void TranslateV220(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(220); }

} // namespace NDocumentVersions
