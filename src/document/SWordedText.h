#pragma once
// SWordedText: the registered text of a document error, or, while no language texts have given it
// its wording (a registered text starts empty, and the scanner loads none), the same text with a
// plain English wording of its placeholders, so that a refused document still says what and where.

#include "shared/base/TText.h"

TText SWordedText(const TText &registered, const char16_t *wording);
