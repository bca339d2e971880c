#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV414(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(414); }
void TranslateV415(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(415); }
void TranslateV416(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(416); }
void TranslateV417(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(417); }
void TranslateV418(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(418); }
void TranslateV419(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(419); }
void TranslateV420(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(420); }
void TranslateV421(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(421); }

} // namespace NDocumentVersions
