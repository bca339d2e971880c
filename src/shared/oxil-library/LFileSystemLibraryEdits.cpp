// NFileSystemLibrary::ILibrary of the library front end, second part: use counts, colours, keywords,
// device identifiers and modification dates. An "Async" operation hands its arguments to the linked
// asynchronous file register, else runs its synchronous form before it returns.

#include "library/TFileDatabase.h"
#include "shared/oxil-library/LFileSystem.h"

#include "library/TColorsLabelDbComponent.h"
#include "library/TDevicesLabelDbComponent.h"
#include "library/TFetchUserFolderDbComponent.h"
#include "library/TFileDbMetadata.h"
#include "library/TImportExportDbComponent.h"
#include "library/device_id.h"
#include "shared/base/TException.h"
#include "shared/filesystem/file_types.h"

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

// The file type of Vexa device files ('xvp-').
constexpr AFileTypes::TFileType kVexaDeviceFileType = 51;

// A colour is one of the 32 bits of the colours column. Any other index names no colour: the operations
// answer it as they answer without a database, and the colour components, which assert on a negative
// index and take the others modulo 32, never see it.
bool IsColorIndex(std::int32_t index) { return index >= 0 && index < 32; }

} // namespace

// Callers get a number whatever happens: with no open database, or when the write throws a
// TException, it is kHighestUseCount. Exceptions of other types still pass through. Unlike
// SetUseCount, it does not test the id, so a caller that may hold 0 or less has to test it first.
std::int32_t LFileSystem::IncrementUseCount(std::int32_t fileId) {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return TFileDatabase::kHighestUseCount;
    try {
        return database->IncrementUseCount(fileId);
    } catch (const TException &) {
        // The count is a hint for the browser's order; a failed write answers as an exhausted count.
        return TFileDatabase::kHighestUseCount;
    }
}

void LFileSystem::IncrementUseCountAsync(std::int32_t fileId) {
    // IncrementUseCount has no id test of its own, so this one covers both branches: an id of 0 or
    // below reaches neither the register nor the database.
    if (fileId < 1)
        return;
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->IncrementUseCount(fileId);
    else
        IncrementUseCount(fileId);
}

// An id of 0 or below is ignored silently. The count goes on unchecked, so its range is up to the
// caller and the database.
void LFileSystem::SetUseCount(std::int32_t fileId, std::int32_t count) {
    if (fileId > 0)
        OnOpenDatabase([&](TFileDatabase &database) { database.SetUseCount(fileId, count); });
}

void LFileSystem::SetUseCountAsync(std::int32_t fileId, std::int32_t count) {
    // SetUseCount would drop such an id as well; the test is repeated because the register branch
    // does not go through it.
    if (fileId < 1)
        return;
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->SetUseCount(fileId, count);
    else
        SetUseCount(fileId, count);
}

std::int32_t LFileSystem::GetHighestUseCount() {
    return OnOpenDatabase([](TFileDatabase &database) { return database.GetHighestUseCount(); });
}

std::vector<std::int32_t> LFileSystem::FetchUserFolders(const THotSwapFilter &filter) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetFetchUserFolderComponent().FetchUserFolders(filter); });
}

// Switches a single colour and ignores arguments out of range without an error: index 0 or 31
// reaches the component, -1 or 32 does not, and neither does any index when the id is 0.
void LFileSystem::SetColor(std::int32_t fileId, std::int32_t colorIndex, bool set) {
    if (fileId > 0 && IsColorIndex(colorIndex))
        OnOpenDatabase(
            [&](TFileDatabase &database) { database.GetImportExportComponent().SetColor(fileId, colorIndex, set); });
}

// Here colors is the whole column and not an index, so IsColorIndex must not be applied to it.
// Colours 0 and 5 together are 1 + 32 = 33, and a value with bit 31 set is negative yet valid.
void LFileSystem::SetAllColorsPendingExport(std::int32_t fileId, std::int32_t colors) {
    // The user changed the colours here: they go out to the item's file with the next export.
    if (fileId > 0)
        OnOpenDatabase(
            [&](TFileDatabase &database) { database.GetImportExportComponent().SetAllColors(fileId, colors, true); });
}

void LFileSystem::ResetColorForItemAndNonFolderChildren(std::int32_t folderId) {
    if (folderId > 0)
        OnOpenDatabase([&](TFileDatabase &database) {
            database.GetImportExportComponent().ResetColorForItemAndNonFolderChildren(folderId);
        });
}

void LFileSystem::ResetColorForItemAndDescendants(std::int32_t rootId) {
    if (rootId > 0)
        OnOpenDatabase([&](TFileDatabase &database) {
            database.GetImportExportComponent().ResetColorForItemAndDescendants(rootId);
        });
}

// An empty keyword list together with TReplaceAllKeywords leaves nothing in place of the stored
// keywords. Each file gets a database call of its own and no transaction is opened around the
// loop, so the list is not changed as one unit. An empty list of ids does nothing.
void LFileSystem::ClearUserKeywords(const std::vector<std::int32_t> &fileIds) {
    for (std::int32_t fileId : fileIds)
        OnOpenDatabase([&](TFileDatabase &database) {
            database.GetMetadataComponent().SetKeywordMetadata(fileId, {}, TReplaceAllKeywords{}, false, false);
        });
}

void LFileSystem::SetColorAsync(std::int32_t fileId, std::int32_t colorIndex, bool set) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->SetColor(fileId, colorIndex, set);
    else
        SetColor(fileId, colorIndex, set);
}

// The synchronous branch takes the form that marks the colours for export, so running without a
// register still gets them into the item's file.
void LFileSystem::SetAllColorsAsync(std::int32_t fileId, std::int32_t colors) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->SetAllColors(fileId, colors);
    else
        SetAllColorsPendingExport(fileId, colors);
}

bool LFileSystem::IsColorUsed(std::int32_t colorIndex) {
    // Tested before the database is asked, because FileWithColorExists would take index 33 modulo
    // 32 and answer for colour 1.
    if (!IsColorIndex(colorIndex))
        return false;
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetImportExportComponent().FileWithColorExists(colorIndex); });
}

std::vector<TFileData> LFileSystem::FilesForColor(std::int32_t index, const std::string &pattern,
                                                  const THotSwapFilter &filter) {
    // The same guard as in IsColorUsed: a wrong index has to give an empty list, not the files of
    // another colour.
    if (!IsColorIndex(index))
        return {};
    return OnOpenDatabase([&](TFileDatabase &database) {
        return database.GetColorsLabelComponent().FilesForColor(index, pattern, filter);
    });
}

std::vector<TColoredDeviceFolder> LFileSystem::BuiltinDevicesWithColoredFolders() {
    return OnOpenDatabase(
        [](TFileDatabase &database) { return database.GetDevicesLabelComponent().BuiltinDevicesWithColoredFolders(); });
}

std::int32_t LFileSystem::FileIdForDevice(const std::string &deviceId) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.GetMetadataComponent().FileIdForDevice(deviceId); });
}

// Brings the stored device identifier of a patch in line with its path and the device type in its
// metadata. Each step returns early when its input is missing, so the stored identifier stays as
// it is unless a complete new one can be built. Only the last step writes.
void LFileSystem::UpdateDeviceIdFromMetadata(const fs::path &path) {
    // Only a patch addressed by its absolute path names its file in its identifier; building one for
    // a relative path would end the process.
    if (AFileTypes::FileTypeFromPathAllTypes(path) != kVexaDeviceFileType || !path.is_absolute())
        return;
    // The lookup gives 0 for a path the library does not hold; such a file has no stored
    // identifier to rename.
    const std::int32_t fileId = FindFileIdByPath(path);
    if (fileId == 0)
        return;
    const TString oldDeviceId = DeviceIdForDeviceFolder(fileId);
    // Only an identifier that already names its patch by absolute path is rebuilt. Other kinds are
    // left alone, since replacing them with a path would change what they refer to.
    if (ol::parseKxdDeviceId(ol::deviceNameOf(oldDeviceId.ToStdString())).mKind != ol::kAbsoluteKxdDevice)
        return;
    const std::optional<ol::Metadata> metadata = ReadMetadata(fileId);
    if (!metadata)
        return;
    const ol::DeviceType type = ol::deviceTypeFromDisplayName(metadata->stringValue(ol::keyId("DvTy"), ""));
    // The type is one of the two inputs of makeKxdPatchDeviceId, so without a known type no
    // identifier is built.
    if (type == ol::kUndefinedDeviceType)
        return;
    const TString newDeviceId = TString::FromUtf8(ol::normalizeDeviceId(ol::makeKxdPatchDeviceId(path, type)));
    // Both sides are compared as TString after the new one was normalized; equal identifiers cost
    // no write, so repeated calls for an unchanged patch only read.
    if (newDeviceId != oldDeviceId)
        OnOpenDatabase([&](TFileDatabase &database) { database.RenameDeviceId(oldDeviceId, newDeviceId); });
}

// The new paths come before the old ones. Both lists have the same type, so the compiler does not
// notice when a caller swaps them.
void LFileSystem::SetFileKeywords(std::int32_t fileId, const std::vector<TString> &newPaths,
                                  const std::vector<TString> &oldPaths) {
    OnOpenDatabase([&](TFileDatabase &database) { database.SetFileKeywords(fileId, newPaths, oldPaths); });
}

void LFileSystem::SetFileKeywordsAsync(const std::vector<std::int32_t> &fileIds, const std::vector<TString> &newPaths,
                                       const std::vector<TString> &oldPaths) {
    // The register takes the whole list of files in one call; without it the files are handled one
    // after the other below, each in its own database call.
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister()) {
        fileRegister->SetFileKeywords(fileIds, newPaths, oldPaths);
        return;
    }
    for (std::int32_t fileId : fileIds)
        SetFileKeywords(fileId, newPaths, oldPaths);
}

std::int32_t LFileSystem::AddKeyword(const TString &keywordPath) {
    // An empty path names no keyword, and 0 is the answer for no keyword id;
    // SetPendingExportForKeywordFiles turns that 0 away in its turn.
    if (keywordPath.IsEmpty())
        return 0;
    return OnOpenDatabase([&](TFileDatabase &database) { return database.AddKeyword(keywordPath); });
}

TUserKeywordsByFile LFileSystem::SetPendingExportForKeywordFiles(std::int32_t keywordId) {
    if (keywordId < 1)
        return {};
    return OnOpenDatabase([&](TFileDatabase &database) { return database.SetPendingExportForKeywordFiles(keywordId); });
}

// Whoever needs the keywords by file must call the synchronous form: this one returns nothing, and
// its fallback drops the result.
void LFileSystem::SetPendingExportForKeywordFilesAsync(std::int32_t keywordId) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->SetPendingExportForKeywordFiles(keywordId);
    else
        SetPendingExportForKeywordFiles(keywordId);
}

TKeywordRenames LFileSystem::ApplyKeywordChanges(std::int32_t keywordId, const TString &oldPath,
                                                 const TString &newName) {
    return OnOpenDatabase(
        [&](TFileDatabase &database) { return database.ApplyKeywordChanges(keywordId, oldPath, newName); });
}

// The renames that ApplyKeywordChanges returns are lost here, in the fallback too. A caller that
// has to follow them up needs the synchronous form.
void LFileSystem::ApplyKeywordChangesAsync(std::int32_t keywordId, const TString &oldPath, const TString &newName) {
    if (IAsyncFileRegister *fileRegister = FindAsyncFileRegister())
        fileRegister->ApplyKeywordChanges(keywordId, oldPath, newName);
    else
        ApplyKeywordChanges(keywordId, oldPath, newName);
}

// Changes the date in the library only; the file on disk is not touched here.
void LFileSystem::SetModificationDate(std::int32_t fileId, std::int64_t modificationTime) {
    if (fileId > 0)
        OnOpenDatabase([&](TFileDatabase &database) { database.SetModDate(fileId, modificationTime); });
}
