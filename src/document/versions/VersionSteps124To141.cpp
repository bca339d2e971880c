#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV124(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(124); }
void TranslateV125(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(125); }
void TranslateV126(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(126); }
void TranslateV127(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(127); }
void TranslateV128(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(128); }
void TranslateV129(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(129); }
void TranslateV130(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(130); }
void TranslateV131(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(131); }
void TranslateV132(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(132); }
void TranslateV134(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(134); }
void TranslateV135(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(135); }
void TranslateV136(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(136); }
void TranslateV137(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(137); }
void TranslateV138(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(138); }
void TranslateV139(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(139); }
void TranslateV141(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(141); }

} // namespace NDocumentVersions
