/*
 * Finds and runs the metadata extractor that fits a compound. The free functions take the shared
 * registry from Instance, FindExtractor climbs the class descriptions to the nearest match, and
 * the extractor found reads the compound. Lookups depend on TClassDescription::LinkAll having run,
 * because classes cannot be found by name before it.
 */
#include "document/TCompoundMetadataExtractorRegistry.h"

#include "document/ACompound.h"
#include "document/TClassDescription.h"

namespace ol = zorvant::oxil_library;

TInterfacePair<ICompoundMetadataExtractorRegistry> &TCompoundMetadataExtractorRegistry::Instance() {
    // The initialiser runs only once, so after a release this stays empty and no second registry
    // is made.
    static TInterfacePair<ICompoundMetadataExtractorRegistry> instance = [] {
        auto *registry = new TCompoundMetadataExtractorRegistry;
        return TInterfacePair<ICompoundMetadataExtractorRegistry>(registry, registry);
    }();
    return instance;
}

void TCompoundMetadataExtractorRegistry::RegisterExtractor(const TClassId &classId,
                                                           const TCompoundMetadataExtractor &extractor) {
    mExtractors.emplace(classId, extractor);
}

TCompoundMetadataExtractor TCompoundMetadataExtractorRegistry::FindExtractor(const TClassId &classId) {
    // If only the base B of a class D has an extractor, the first round misses on D and the second
    // answers B's.
    for (const TClassDescription *description = TClassDescription::Find(classId); description != nullptr;
         description = description->Base()) {
        // The key is the description's own class id, whose number is 0, so an extractor registered
        // under an id with another number is not found here.
        if (const auto found = mExtractors.find(description->ClassId()); found != mExtractors.end())
            return found->second;
        // The root is its own base.
        if (description->IsRoot())
            break;
    }
    return {};
}

TInterfacePair<ICompoundMetadataExtractorRegistry> SCompoundMetadataExtractorRegistry() {
    return TCompoundMetadataExtractorRegistry::Instance();
}

void SReleaseCompoundMetadataExtractorRegistry() { TCompoundMetadataExtractorRegistry::Instance() = {}; }

ol::MetadataChanges SExtractCompoundMetadata(const ACompound &compound, const TClassId &classId) {
    // This counted copy keeps the registry alive until the extraction is over, even if the shared
    // one is released meanwhile.
    const TInterfacePair<ICompoundMetadataExtractorRegistry> registry = SCompoundMetadataExtractorRegistry();
    if (!registry)
        return {};
    const TCompoundMetadataExtractor extractor = registry->FindExtractor(classId);
    return extractor ? extractor->Extract(compound) : ol::MetadataChanges();
}

ol::MetadataChanges SExtractCompoundMetadata(const ACompound &compound) {
    return SExtractCompoundMetadata(compound, compound.ClassDescription()->ClassId());
}
