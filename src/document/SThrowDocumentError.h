#pragma once
// The document error of node operations and version steps: ACompound's
// sErrorDocumentCorruptWhileReading with the path of the current document's device as $1 and the
// message as $2.

#include "shared/base/TString.h"

class AStreamDevice;

[[noreturn]] void SThrowDocumentError(const TString &message);
[[noreturn]] void SThrowDocumentErrorText(const char *message);
// The same error naming the given device (none: an empty path).
[[noreturn]] void SThrowDocumentErrorAt(AStreamDevice *device, const TString &message);
