#pragma once
// The global string map: named texts that the help and web links of the application environment read
// and fill. Empty at start; nothing else in the system uses it.

#include "shared/base/TString.h"

#include <map>

using TGlobalStringMap = std::map<TString, TString>;

TGlobalStringMap &SGlobalStringMap();
// The entry of the key; a new key is inserted with an empty value.
TString &SGlobalStringMapEntry(const TString &key);
// Sets the value of a non-empty key; an empty key is ignored.
void SSetGlobalString(const TString &key, const TString &value);
