/*
 * Each step here hands its own version number to SThrowStepNotWritten and does nothing else, so
 * the number in the function name and the number in the call must stay equal for the reported
 * number to match. The node and the root go unnamed because neither is read.
 */
#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV183(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(183); }
void TranslateV184(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(184); }
void TranslateV185(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(185); }
void TranslateV186(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(186); }
void TranslateV187(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(187); }
void TranslateV188(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(188); }
void TranslateV189(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(189); }
void TranslateV190(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(190); }
void TranslateV191(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(191); }
void TranslateV192(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(192); }
void TranslateV193(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(193); }
void TranslateV194(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(194); }
void TranslateV195(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(195); }
void TranslateV196(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(196); }
// 197 is left out of the run because TranslateV197 is defined beside TranslateV200, and a second
// definition here would break the link.
void TranslateV198(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(198); }

} // namespace NDocumentVersions
