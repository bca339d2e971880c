/*
 * Connects lower layers to the library front end through function pointers, so that they can call
 * it without naming its classes. One install call fills a table of set-up hooks, hands it over,
 * and then sets three separate lookups. The two local functions adapt the LFileSystem singleton to
 * the plain signatures those hooks expect.
 */
#include "shared/oxil-library/LibraryFrontEndHooks.h"

#include "appenv/ApplicationSetup.h"
#include "library/LibrarySliceRoots.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/ReaderVersionLookup.h"
#include "shared/database/LibrarySqlFunctions.h"
#include "shared/oxil-library/LFileSystem.h"
#include "shared/oxil-library/TFileComparator.h"
#include "shared/oxil-library/TFolderMetadataReader.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"

namespace {

// The instance is fetched when the hook runs, not when it is installed, so installing the hooks
// does not itself ask for the front end.
void PrepareLibraryExit() { LFileSystem::Instance()->PrepareExit(); }

// No value means either that no slice registry is set or that the registry has no slice for the
// pack id; the caller cannot tell the two apart.
std::optional<zorvant::filesystem::path> SliceRootFolder(const TString &packId) {
    const TInterfacePair<ILibrarySliceRegistry> registry = LFileSystem::Instance()->GetLibrarySliceRegistry();
    if (!registry)
        return std::nullopt;
    const TInterfacePair<ILibrarySlice> slice = registry->FindSliceByPackId(packId);
    if (!slice)
        return std::nullopt;
    return slice->GetRootFolder();
}

} // namespace

void SInstallLibraryFrontEndHooks() {
    TApplicationSetupHooks hooks;
    hooks.mRegisterGenericFileComparator = &SRegisterGenericFileComparator;
    hooks.mRegisterFolderMetadataReader = &SRegisterFolderMetadataReader;
    hooks.mPrepareLibraryExit = &PrepareLibraryExit;
    hooks.mClearMetadataReaders = &SClearMetadataReaders;
    SSetApplicationSetupHooks(hooks);
    SSetMetadataKeyLookup(SMetadataKeyRegistryLookup());
    SSetSliceRootLookup(&SliceRootFolder);
    SSetReaderVersionLookup(&SMetadataReaderVersion);
}
