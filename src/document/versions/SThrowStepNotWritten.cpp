/*
 * Puts the step's number into the message and throws, so control never returns to the calling
 * step.
 */
#include "document/versions/SThrowStepNotWritten.h"

#include "document/SThrowDocumentError.h"
#include "shared/base/SFormat.h"

namespace NDocumentVersions {

void SThrowStepNotWritten(std::int32_t version) {
    SThrowDocumentError(SFormat(TFormatter("Version step $1 is not written yet").Arg(version)));
}

} // namespace NDocumentVersions
