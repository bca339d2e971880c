/*
 * Builds a fixed pack id once, on the first call, and shares it by reference.
 */
#include "library/LibraryFixedNames.h"

const TString &SCoreLibraryPackId() {
    static const TString text("www.zorvant.com/0");
    return text;
}
