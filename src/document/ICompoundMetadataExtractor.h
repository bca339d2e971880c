#pragma once
// Reads the library metadata of a compound of its class (and of classes derived from it that have no
// extractor of their own).

#include "library/metadata_changes.h"
#include "shared/base/TInterfacePair.h"

class ACompound;

class ICompoundMetadataExtractor {
public:
    virtual ~ICompoundMetadataExtractor() = default;
    virtual zorvant::oxil_library::MetadataChanges Extract(const ACompound &compound) = 0;
};

// An extractor and the counted object that owns it.
using TCompoundMetadataExtractor = TInterfacePair<ICompoundMetadataExtractor>;
