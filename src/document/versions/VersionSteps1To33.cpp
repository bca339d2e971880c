#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV1(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(1); }
void TranslateV2(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(2); }
void TranslateV3(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(3); }
void TranslateV4(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(4); }
void TranslateV6(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(6); }
void TranslateV7(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(7); }
void TranslateV8(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(8); }
void TranslateV9(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(9); }
void TranslateV10(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(10); }
void TranslateV11(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(11); }
void TranslateV12(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(12); }
void TranslateV13(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(13); }
void TranslateV14(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(14); }
void TranslateV15(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(15); }
void TranslateV16(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(16); }
void TranslateV17(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(17); }
void TranslateV18(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(18); }
void TranslateV19(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(19); }
void TranslateV21(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(21); }
void TranslateV23(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(23); }
void TranslateV24(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(24); }
void TranslateV25(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(25); }
void TranslateV26(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(26); }
void TranslateV27(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(27); }
void TranslateV28(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(28); }
void TranslateV29(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(29); }
void TranslateV31(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(31); }
void TranslateV32(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(32); }
void TranslateV33(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(33); }

} // namespace NDocumentVersions
