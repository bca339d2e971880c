/*
 * All calls here end in SThrowDocumentCorrupt; those without a device parameter take the current
 * document's device at the moment of the throw.
 */
#include "document/SThrowDocumentError.h"

#include "document/SCurrentDocumentDevice.h"
#include "document/SThrowDocumentCorrupt.h"

void SThrowDocumentError(const TString &message) { SThrowDocumentErrorAt(SCurrentDocumentDevice(), message); }

void SThrowDocumentErrorText(const char *message) { SThrowDocumentError(TString(message)); }

void SThrowDocumentErrorAt(AStreamDevice *device, const TString &message) { SThrowDocumentCorrupt(device, message); }
