#pragma once
// The operation of the step of version 280: a stored version text split into its version part and
// the free text behind it.

#include "shared/base/TString.h"

namespace NDocumentVersions {

// False, and both outputs as they were, when the text is no version ("12.0.1", "11.3b5", each with
// an optional blank and free text behind it). Otherwise the trailing text is the free text behind
// the one blank, and the version part the text in front of it, that blank kept at its end when
// there is free text. The trailing text is counted in UTF-16 units, so that free text outside ASCII
// does not cut the version part short.
bool SSplitVersionAndTag(const TString &text, TString &versionPart, TString &trailingText);

} // namespace NDocumentVersions
