#pragma once
// Lets GoogleTest show a TString as its UTF-8 text in failure messages.

#include "shared/base/TString.h"

#include <ostream>

inline void PrintTo(const TString &text, std::ostream *out) { *out << '"' << text.ToStdString() << '"'; }
