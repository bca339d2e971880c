#pragma once
// The version of the metadata reader registered for a file type, which the library database stores
// with every entry it read. The readers are registered above the database layer, so the front end
// installs the lookup at start-up; without one no type has a reader.

#include <cstdint>

// Takes a registry enumerator; 0 when the type has no reader.
using TReaderVersionLookup = std::int32_t (*)(std::int32_t fileType);

void SSetReaderVersionLookup(TReaderVersionLookup lookup);
std::int32_t SLookupReaderVersion(std::int32_t fileType);
