#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV12020(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12020); }
void TranslateV12021(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12021); }
void TranslateV12022(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12022); }
void TranslateV12023(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12023); }
void TranslateV12024(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12024); }
void TranslateV12025(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12025); }
void TranslateV12026(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12026); }
void TranslateV12027(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12027); }
void TranslateV12028(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12028); }
void TranslateV12029(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12029); }
void TranslateV12030(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12030); }

} // namespace NDocumentVersions
