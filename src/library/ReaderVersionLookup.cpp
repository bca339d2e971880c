#include "library/ReaderVersionLookup.h"

namespace {

// Set at start-up and read on the main thread only.
TReaderVersionLookup gLookup = nullptr;

} // namespace

void SSetReaderVersionLookup(TReaderVersionLookup lookup) { gLookup = lookup; }

std::int32_t SLookupReaderVersion(std::int32_t fileType) { return gLookup != nullptr ? gLookup(fileType) : 0; }
