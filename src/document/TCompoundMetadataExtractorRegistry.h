#pragma once
// The metadata extractors of compound classes, by class id. A compound's extractor is that of its
// class or, failing that, of its nearest base class that has one. The process-wide registry is made on
// first use and released by the orderly exit (SReleaseCompoundMetadataExtractorRegistry), which lets
// go of every extractor. Used on the main thread only; nothing here is locked.

#include "document/ICompoundMetadataExtractor.h"
#include "document/TClassId.h"
#include "library/metadata_changes.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TInterfacePair.h"

#include <map>

class ACompound;

class ICompoundMetadataExtractorRegistry {
public:
    virtual ~ICompoundMetadataExtractorRegistry() = default;
    // The first extractor registered for a class stays; a later one is dropped.
    virtual void RegisterExtractor(const TClassId &classId, const TCompoundMetadataExtractor &extractor) = 0;
    // Empty for a class that is not registered with the class registry, even when a class of the same
    // name has an extractor here, and for a class none of whose bases has one.
    virtual TCompoundMetadataExtractor FindExtractor(const TClassId &classId) = 0;
};

class TCompoundMetadataExtractorRegistry : public TForgetable, public ICompoundMetadataExtractorRegistry {
public:
    // The process-wide pair, made on first use; empty after SReleaseCompoundMetadataExtractorRegistry.
    static TInterfacePair<ICompoundMetadataExtractorRegistry> &Instance();

    void RegisterExtractor(const TClassId &classId, const TCompoundMetadataExtractor &extractor) override;
    TCompoundMetadataExtractor FindExtractor(const TClassId &classId) override;

private:
    std::map<TClassId, TCompoundMetadataExtractor> mExtractors;
};

TInterfacePair<ICompoundMetadataExtractorRegistry> SCompoundMetadataExtractorRegistry();
// The registry ends once no other counted copy holds it.
void SReleaseCompoundMetadataExtractorRegistry();

// What the extractor of the class (the compound's class description's id) reads from the compound;
// an empty change set without an extractor, also once the registry is released.
zorvant::oxil_library::MetadataChanges SExtractCompoundMetadata(const ACompound &compound, const TClassId &classId);
// The same for the compound's own class.
zorvant::oxil_library::MetadataChanges SExtractCompoundMetadata(const ACompound &compound);
