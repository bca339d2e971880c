#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV423(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(423); }
void TranslateV424(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(424); }
void TranslateV425(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(425); }
void TranslateV426(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(426); }
void TranslateV427(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(427); }
void TranslateV428(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(428); }
void TranslateV429(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(429); }
void TranslateV430(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(430); }
void TranslateV431(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(431); }
void TranslateV432(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(432); }
void TranslateV433(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(433); }
void TranslateV434(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(434); }
void TranslateV435(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(435); }
void TranslateV436(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(436); }

} // namespace NDocumentVersions
