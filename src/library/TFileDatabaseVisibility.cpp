// The visibility bits of entries (files.flags 1 and 2: how an entry shows when the library is browsed)
// over whole subtrees, device folders, folder-info folders and folders hidden from browsing, and the
// mark (512) of entries whose virtual-folder membership must be worked out again.

#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/device_id.h"

namespace {

// Covers both visibility bits, 1 | 2 = 3. Callers' values are cut down to it, so that other bits
// in the argument never reach the statements as new visibility.
constexpr std::int32_t kVisibilityFlags = 3;
// The file kinds whose virtual-folder membership is reconsidered.
constexpr std::int32_t kReconsiderationFileMask = 31998;

} // namespace

// Folder id 0 addresses the whole library; other ids pick a statement for that folder. That second
// choice depends on the masked bits and not on the raw argument: visibility 4 gives 4 & 3 = 0 and
// counts as showing, while 6 gives 2 and counts as hiding.
void TFileDatabase::SetVisibilityFlags(std::int32_t folderId, std::int32_t visibility) {
    const std::int32_t bits = visibility & kVisibilityFlags;
    zorvant::database::Transaction transaction = BeginTransaction(true);
    // Hiding takes the folder-info folders along; showing leaves them as they are.
    const char *sql = folderId == 0 ? KSetVisibilityFlagsForAllFilesStmt
                      : bits != 0   ? KSetVisibilityFlagsForFilesStmt
                                    : KSetVisibilityFlagsForFilesUnconditionallyStmt;
    TDbStatementRef update = SRegisteredStatement(*this, sql);
    update->BindInt(":vizflags", kVisibilityFlags).BindInt(":newvizflags", bits);
    // The statement for all files is not tied to a folder, so :folderid is bound only for the
    // other two.
    if (folderId != 0)
        update->BindInt(":folderid", folderId);
    update->Execute();
    SCommitTransaction(transaction);
}

// Binds 0 as the new bits, the value SetVisibilityFlags uses for showing. It opens no transaction
// of its own, as a single statement does the work.
void TFileDatabase::SetVisibilityFlagsForFolderInfo() {
    TDbStatementRef update = SRegisteredStatement(*this, KSetVisibilityFlagsForZorvantFolderInfoRecursively);
    update->BindInt(":vizflags", kVisibilityFlags).BindInt(":newvizflags", 0);
    update->Execute();
}

// Takes no arguments and binds none: which folders count as unbrowsable, and the bits they get,
// are settled entirely inside the statement.
void TFileDatabase::SetVisibilityForUnbrowsableFolders() {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    TDbStatementRef update = SRegisteredStatement(*this, KSetVisibilityForUnbrowsableFoldersStmt);
    update->Execute();
    SCommitTransaction(transaction);
}

// Clears the earlier state first and then applies the new one, all in one transaction, so the
// reset does not become visible on its own. The resets must come first, or they would undo what
// the later statements set. With no device ids and no product id, only the resets happen.
void TFileDatabase::ResetDeviceFolderVisibilityFlags(const std::vector<std::string> &deviceIds, std::int32_t visibility,
                                                     std::optional<std::int32_t> productId) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    for (const char *sql :
         {KResetAllDeviceFolderVisibilityFlagsStmt, KResetVisibilityForPresetsOfDevicesByProductIdStmt}) {
        TDbStatementRef reset = SRegisteredStatement(*this, sql);
        reset->BindInt(":vizflags", kVisibilityFlags);
        reset->Execute();
    }
    // Identifiers are normalised before they are bound, so two spellings that normalise alike
    // address the same rows. The visibility is masked here as well, so 7 arrives as 3.
    for (const std::string &deviceId : deviceIds) {
        TDbStatementRef update = SRegisteredStatement(*this, KSetDeviceFolderVisibilityFlagsForFilesStmt);
        update->BindInt(":vizflags", kVisibilityFlags)
            .BindInt(":newvizflags", visibility & kVisibilityFlags)
            .BindText(":deviceid", zorvant::oxil_library::normalizeDeviceId(deviceId));
        update->Execute();
    }
    // Tests whether a product id was passed, not its value, so an id of 0 still runs both
    // statements. They come after the device loop, so their result stands wherever both touch the
    // same entry.
    if (productId) {
        {
            TDbStatementRef folders = SRegisteredStatement(*this, KSetVisibilityForDeviceFoldersByProductIdStmt);
            folders->BindInt(":productid", *productId).BindInt(":newvizflags", 0);
            folders->Execute();
        }
        TDbStatementRef presets = SRegisteredStatement(*this, KSetVisibilityForPresetsOfDevicesByProductIdStmt);
        presets->BindInt(":vizflags", 0).BindInt(":productid", *productId);
        presets->Execute();
    }
    SCommitTransaction(transaction);
}

// A positive root id limits the marking to that tree; 0 or a negative id marks across the whole
// library. The same test guards the :rootid binding below, and the two must stay in step because
// only the tree statement is given a root.
void TFileDatabase::MarkFilesForVirtualFolderReconsideration(std::int32_t rootId) {
    TDbStatementRef update =
        SRegisteredStatement(*this, rootId > 0 ? KMarkFilesForVirtualFolderReconsiderationInTreeStmt
                                               : KMarkFilesForVirtualFolderReconsiderationStmt);
    update->BindInt(":filemask", kReconsiderationFileMask);
    if (rootId > 0)
        update->BindInt(":rootid", rootId);
    update->Execute();
}

// Takes the mark off a single entry, so entries marked in bulk by
// MarkFilesForVirtualFolderReconsideration can be finished one at a time.
void TFileDatabase::ResetVirtualFolderReconsiderationFlag(std::int32_t fileId) {
    TDbStatementRef update = SRegisteredStatement(*this, KResetVirtualFolderReconsiderationFlagStmt);
    update->BindInt(":fileid", fileId);
    update->Execute();
}
