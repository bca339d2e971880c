#include "document/versions/VersionSteps.h"

#include "document/versions/SThrowStepNotWritten.h"

namespace NDocumentVersions {

void TranslateV311(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(311); }
void TranslateV312(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(312); }
void TranslateV313(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(313); }
void TranslateV314(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(314); }
void TranslateV315(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(315); }
void TranslateV316(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(316); }
void TranslateV317(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(317); }
void TranslateV320(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(320); }
void TranslateV321(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(321); }
void TranslateV322(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(322); }
void TranslateV323(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(323); }
void TranslateV324(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(324); }
void TranslateV349(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(349); }
void TranslateV351(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(351); }
void TranslateV353(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(353); }
void TranslateV354(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(354); }
void TranslateV355(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(355); }
void TranslateV357(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(357); }
void TranslateV358(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(358); }
void TranslateV359(LAbstractNode *, LAbstractNode *) { SThrowStepNotWritten(359); }

} // namespace NDocumentVersions
