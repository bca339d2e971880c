#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV199(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(199); }

} // namespace NDocumentVersions
