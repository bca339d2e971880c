#include "shared/oxil-library/LibraryFrontEndHooks.h"

#include "appenv/ApplicationSetup.h"
#include "shared/database/LibrarySqlFunctions.h"
#include "shared/oxil-library/LFileSystem.h"
#include "shared/oxil-library/TFileComparator.h"
#include "shared/oxil-library/TFolderMetadataReader.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"
#include "library/MetadataKeySqlLookup.h"

namespace {

void PrepareLibraryExit() { LFileSystem::Instance()->PrepareExit(); }

} // namespace

void SInstallLibraryFrontEndHooks() {
    TApplicationSetupHooks hooks;
    hooks.mRegisterGenericFileComparator = &SRegisterGenericFileComparator;
    hooks.mRegisterFolderMetadataReader = &SRegisterFolderMetadataReader;
    hooks.mPrepareLibraryExit = &PrepareLibraryExit;
    hooks.mClearMetadataReaders = &SClearMetadataReaders;
    SSetApplicationSetupHooks(hooks);
    SSetMetadataKeyLookup(SMetadataKeyRegistryLookup());
}
