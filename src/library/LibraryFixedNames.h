#pragma once
// Fixed texts of the library that several statements bind; each is one shared text, made on first
// use from any thread.

#include "shared/base/TString.h"

// The "pack-unique-id" value that the packs of the built-in core library carry.
const TString &SCoreLibraryPackId();
