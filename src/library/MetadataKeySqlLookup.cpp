/*
 * Adapts the metadata key registry to two plain functions, by id and by name, which fill a
 * TMetadataKeyFacts from the key found.
 */
#include "library/MetadataKeySqlLookup.h"

#include "library/metadata_keys.h"

#include <string>

namespace ol = zorvant::oxil_library;

namespace {

TMetadataKeyFacts FactsOf(const ol::MetadataKey &key) {
    TMetadataKeyFacts facts;
    // A failed search is no error: the caller gets the facts as default-constructed.
    if (!key)
        return facts;
    facts.mName = key.mName;
    facts.mKeyId = key.mId;
    facts.mValueType = key.mType;
    facts.mTransient = key.mTransient;
    return facts;
}

TMetadataKeyFacts FindKeyById(uint32_t keyId) { return FactsOf(ol::metadataKeyRegistry().findById(keyId)); }

TMetadataKeyFacts FindKeyByName(std::string_view name) {
    return FactsOf(ol::metadataKeyRegistry().findByName(std::string(name)));
}

} // namespace

TMetadataKeyLookup SMetadataKeyRegistryLookup() noexcept { return {&FindKeyById, &FindKeyByName}; }
