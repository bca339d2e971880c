/*
 * Answers conversion steps between versions 67 and 89 by handing each step's own version number to
 * SThrowStepNotWritten, so the number in a call has to match the one in its function's name. Both
 * node parameters stay unnamed and are not touched, so no step here reads or changes a document.
 */
#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV67(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(67); }
void TranslateV68(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(68); }
void TranslateV69(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(69); }
void TranslateV70(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(70); }
void TranslateV71(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(71); }
// The numbering jumps from 71 to 74 because TranslateV72 and TranslateV73 have their bodies in
// VersionSteps72And73.cpp; a second definition here would clash with those when the program is
// linked.
void TranslateV74(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(74); }
void TranslateV75(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(75); }
void TranslateV76(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(76); }
void TranslateV77(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(77); }
void TranslateV78(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(78); }
void TranslateV79(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(79); }
void TranslateV81(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(81); }
void TranslateV83(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(83); }
void TranslateV84(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(84); }
void TranslateV85(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(85); }
void TranslateV86(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(86); }
void TranslateV87(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(87); }
void TranslateV88(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(88); }
void TranslateV89(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(89); }

} // namespace NDocumentVersions
