#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV161(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(161); }
void TranslateV162(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(162); }
void TranslateV163(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(163); }
void TranslateV164(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(164); }
void TranslateV165(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(165); }
void TranslateV166(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(166); }
void TranslateV167(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(167); }
void TranslateV168(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(168); }
void TranslateV169(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(169); }
void TranslateV170(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(170); }
void TranslateV171(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(171); }
void TranslateV172(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(172); }
void TranslateV173(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(173); }
void TranslateV174(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(174); }
void TranslateV175(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(175); }
void TranslateV176(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(176); }
void TranslateV177(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(177); }
void TranslateV178(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(178); }
void TranslateV179(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(179); }
void TranslateV180(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(180); }
void TranslateV181(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(181); }
void TranslateV182(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(182); }

} // namespace NDocumentVersions
