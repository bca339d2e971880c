// The document framings of ACompound::Save: the binary, text and XML forms around the root's members.
//
// The framings (magic and version stamps, class table, text header, XML declaration and root element)
// are not written yet. Until they are, a save says so instead of leaving an empty or partial file
// that would pass for a document.

#include "document/ACompound.h"
#include "shared/base/TException.h"
#include "shared/base/TText.h"

namespace {

[[noreturn]] void ThrowFormNotAvailable(const char *form) {
    throw TException(TText("Saving documents in the $1 form is not available"), TString(form));
}

} // namespace

void ACompound::SaveBinStream(const TPtr<AStreamDevice> &, std::int32_t, bool) { ThrowFormNotAvailable("binary"); }

void ACompound::SaveTextStream(const TPtr<AStreamDevice> &, std::int32_t, std::int32_t, bool) {
    ThrowFormNotAvailable("text");
}

void ACompound::SaveXmlStream(const TPtr<AStreamDevice> &, std::int32_t, bool) { ThrowFormNotAvailable("XML"); }
