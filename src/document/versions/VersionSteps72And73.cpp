#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV72(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(72); }
void TranslateV73(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(73); }

} // namespace NDocumentVersions
