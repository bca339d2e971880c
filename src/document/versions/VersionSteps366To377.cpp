#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV366(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(366); }
void TranslateV367(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(367); }
void TranslateV370(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(370); }
void TranslateV374(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(374); }
void TranslateV375(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(375); }
void TranslateV376(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(376); }
void TranslateV377(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(377); }

} // namespace NDocumentVersions
