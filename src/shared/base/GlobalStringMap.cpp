/*
 * Keeps one process-wide string map, made on first use, whose entry references survive later
 * insertions.
 */
#include "shared/base/GlobalStringMap.h"

TGlobalStringMap &SGlobalStringMap() {
    static TGlobalStringMap map;
    return map;
}

TString &SGlobalStringMapEntry(const TString &key) { return SGlobalStringMap()[key]; }

void SSetGlobalString(const TString &key, const TString &value) {
    if (!key.IsEmpty())
        SGlobalStringMapEntry(key) = value;
}
