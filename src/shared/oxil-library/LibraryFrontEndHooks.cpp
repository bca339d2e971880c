#include "shared/oxil-library/LibraryFrontEndHooks.h"

#include "appenv/ApplicationSetup.h"
#include "shared/database/LibrarySqlFunctions.h"
#include "shared/oxil-library/LFileSystem.h"
#include "shared/oxil-library/TFileComparator.h"
#include "shared/oxil-library/TFolderMetadataReader.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"
#include "library/metadata_keys.h"

#include <string>

namespace ol = zorvant::oxil_library;

namespace {

TMetadataKeyFacts FactsOf(const ol::MetadataKey &key) {
    TMetadataKeyFacts facts;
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

void PrepareLibraryExit() { LFileSystem::Instance()->PrepareExit(); }

} // namespace

void SInstallLibraryFrontEndHooks() {
    TApplicationSetupHooks hooks;
    hooks.mRegisterGenericFileComparator = &SRegisterGenericFileComparator;
    hooks.mRegisterFolderMetadataReader = &SRegisterFolderMetadataReader;
    hooks.mPrepareLibraryExit = &PrepareLibraryExit;
    hooks.mClearMetadataReaders = &SClearMetadataReaders;
    SSetApplicationSetupHooks(hooks);
    SSetMetadataKeyLookup({&FindKeyById, &FindKeyByName});
}
