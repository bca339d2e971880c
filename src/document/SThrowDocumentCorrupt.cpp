/*
 * Throws the registered document error with the device path and the detail as its arguments, using
 * the English wording given here while the registered text is empty.
 */
#include "document/SThrowDocumentCorrupt.h"

#include "document/SWordedText.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "streams/AStreamDevice.h"

void SThrowDocumentCorrupt(AStreamDevice *device, const TString &message) {
    const TString path = device != nullptr ? device->PathText() : TString();
    throw TException(
        SWordedText(NTexts::ACompound::sErrorDocumentCorruptWhileReading, u"The document $1 is corrupt: $2"), path,
        message);
}

void SThrowDocumentCorrupt(AStreamDevice *device, const char *message) {
    SThrowDocumentCorrupt(device, TString(message));
}
