#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV261(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(261); }
void TranslateV271(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(271); }
void TranslateV272(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(272); }
void TranslateV273(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(273); }
void TranslateV274(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(274); }
void TranslateV276(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(276); }
void TranslateV277(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(277); }
void TranslateV278(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(278); }
void TranslateV279(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(279); }
void TranslateV280(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(280); }

} // namespace NDocumentVersions
