#pragma once
// The document error of readers: ACompound::sErrorDocumentCorruptWhileReading with the device's path
// as $1 and the detail as $2.

#include "shared/base/TString.h"

class AStreamDevice;

// A null device gives an empty path.
[[noreturn]] void SThrowDocumentCorrupt(AStreamDevice *device, const TString &message);
[[noreturn]] void SThrowDocumentCorrupt(AStreamDevice *device, const char *message);
