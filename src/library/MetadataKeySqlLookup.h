#pragma once
// The metadata key lookup of the library's SQL functions (metadatakeyid() and its siblings), answered
// by the metadata key registry.

#include "shared/database/LibrarySqlFunctions.h"

TMetadataKeyLookup SMetadataKeyRegistryLookup() noexcept;
