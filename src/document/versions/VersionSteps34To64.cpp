#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV34(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(34); }
void TranslateV35(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(35); }
void TranslateV36(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(36); }
void TranslateV37(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(37); }
void TranslateV38(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(38); }
void TranslateV39(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(39); }
void TranslateV40(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(40); }
void TranslateV41(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(41); }
void TranslateV42(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(42); }
void TranslateV43(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(43); }
void TranslateV44(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(44); }
void TranslateV45(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(45); }
void TranslateV46(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(46); }
void TranslateV47(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(47); }
void TranslateV48(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(48); }
void TranslateV49(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(49); }
void TranslateV50(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(50); }
void TranslateV51(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(51); }
void TranslateV53(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(53); }
void TranslateV54(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(54); }
void TranslateV55(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(55); }
void TranslateV56(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(56); }
void TranslateV57(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(57); }
void TranslateV58(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(58); }
void TranslateV59(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(59); }
void TranslateV60(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(60); }
void TranslateV61(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(61); }
void TranslateV62(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(62); }
void TranslateV63(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(63); }
void TranslateV64(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(64); }

} // namespace NDocumentVersions
