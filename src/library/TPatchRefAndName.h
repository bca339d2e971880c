#pragma once
// A Vexa device file's own patch reference and patch name.

#include "shared/base/TString.h"

#include <cstdint>

struct TPatchRefAndName {
    TString mName;              // the file's "patch-name"; empty when none
    std::int32_t mPatchRef = 0; // the file id its "patch-file" refers to; 0 when none
};
