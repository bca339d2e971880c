/*
 * Translates a folder's properties into metadata changes for the library, and answers property
 * queries from the library while its copy still matches the folder's info file. The writing side
 * builds a change set in which each replaced key is cleared before its new value is added. The
 * reading side compares the info file's write time with the recorded one and falls back to parsing
 * the folder on disk. ApplyFolderMetadata joins both worlds by passing what a metadata reader
 * finds to the update interface.
 */
#include "library/TFileDatabase.h"
#include "shared/oxil-library/LFileSystem.h"

#include "library/builtin_devices.h"
#include "library/metadata_keys.h"
#include "shared/base/TException.h"
#include "shared/filesystem/file_status.h"
#include "shared/filesystem/operations.h"
#include "shared/oxil-library/TMetadataReaderRegistry.h"

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

void ReplaceText(ol::MetadataChanges &changes, ol::MetadataKeyId key, const TString &value) {
    changes.deleteAllFor(key);
    changes.addStringValue(key, value.ToStdString());
}

// An empty value still clears the key, so a pack name that was removed from the folder does not
// linger in the library.
void ReplaceTextUnlessEmpty(ol::MetadataChanges &changes, ol::MetadataKeyId key, const TString &value) {
    changes.deleteAllFor(key);
    if (!value.IsEmpty())
        changes.addStringValue(key, value.ToStdString());
}

// A set flag is stored as the value 1 and an unset one as the absence of the key; 0 is not
// written.
void SetFlag(ol::MetadataChanges &changes, ol::MetadataKeyId key, bool flag) {
    changes.deleteAllFor(key);
    if (flag)
        changes.addIntValue(key, 1);
}

} // namespace

// The reader is chosen by the folder's own file type. A type without a reader yields an empty
// change set, not an error.
ol::MetadataChanges LFileSystem::ReadFolderMetadataChanges(const zorvant::filesystem::path &folder) {
    if (TMetadataReader *reader = SFindMetadataReader(SFolderFileType(folder)))
        return reader->ReadMetadata(folder);
    return {};
}

bool LFileSystem::ReadFolderProperties(const zorvant::filesystem::path &folder, TFolderProperties &out) {
    return SReadFolderProperties(folder, out);
}

ol::MetadataChanges LFileSystem::FolderInfoToMetadataChanges(const zorvant::filesystem::path &folder,
                                                             const TFolderProperties &properties) {
    ol::MetadataChanges changes;
    // Empty device texts record no change for their keys, unlike the pack texts further down,
    // where empty means clear.
    if (!properties.mDeviceId.IsEmpty()) {
        ReplaceText(changes, ol::keyId("FoDv"), properties.mDeviceId);
        ReplaceText(changes, ol::keyId("DvId"), properties.mDeviceId);
        const std::string deviceId = properties.mDeviceId.ToStdString();
        // One device id can have several aliases; each non-empty one becomes a further value under
        // the same key.
        for (const TString &alias : SBuiltinDeviceTypeAliases(deviceId))
            if (!alias.IsEmpty())
                changes.addStringValue(ol::keyId("DvAN"), alias.ToStdString());
    }
    if (!properties.mDeviceFolderEquivalent.IsEmpty())
        ReplaceText(changes, ol::keyId("FoDE"), properties.mDeviceFolderEquivalent);
    if (!properties.mDeviceType.IsEmpty())
        ReplaceText(changes, ol::keyId("DvTy"), properties.mDeviceType);
    SetFlag(changes, ol::keyId("FoPr"), properties.mIsProtected);
    SetFlag(changes, ol::keyId("FoTp"), properties.mIsTemplatesFolder);
    ReplaceTextUnlessEmpty(changes, ol::keyId("PaId"), properties.mPackId);
    changes.deleteAllFor(ol::keyId("PaVr"));
    // A default-constructed version triple counts as no version, leaving just the deletion above.
    if (properties.mPackVersion != TVersionTriple{})
        changes.addStringValue(ol::keyId("PaVr"), SFormatVersionTriple(properties.mPackVersion).ToStdString());
    ReplaceTextUnlessEmpty(changes, ol::keyId("PaNm"), properties.mPackName);
    SetFlag(changes, ol::keyId("FoHC"), properties.mIsHiddenInBrowser);
    SetFlag(changes, ol::keyId("FoBt"), properties.mIsBuiltinContent);
    ReplaceTextUnlessEmpty(changes, ol::keyId("PaVn"), properties.mSourceVendor);
    changes.mFileType = AFileTypes::GetTypeId(SFolderFileTypeOf(folder, properties));
    return changes;
}

TFolderProperties SCachedFolderProperties(LFileSystem &fileSystem, const fs::path &folder) {
    TFileDatabase *database = fileSystem.GetOpenDatabase();
    if (database == nullptr || SFolderPropertiesParser() == nullptr)
        return {};
    // The folder's metadata was read from its info file; while that file is unchanged it still holds.
    const fs::path infoFile = SFolderInfoFilePath(folder);
    const std::optional<TStoredFileRecord> info = database->ReadFileRecordByPath(infoFile);
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(infoFile, error);
    // The record keeps whole seconds, so the file's ticks are divided down first: a write at 12.7
    // seconds matches a stored 12. A missing record or an unreadable write time leads to the disk
    // read below.
    if (info && !info->mPath.empty() && !error && written / fs::kTicksPerSecond == info->mModTime) {
        const std::optional<ol::Metadata> stored = fileSystem.ReadMetadata(fileSystem.FindFileIdByPath(folder));
        // An entry without folder property keys cannot answer the query, even when the info file
        // is unchanged.
        if (stored && SHasFolderPropertyKeys(*stored))
            return SFolderPropertiesFromMetadata(*stored);
    }
    TFolderProperties properties;
    SReadFolderProperties(folder, properties);
    return properties;
}

TFolderProperties LFileSystem::GetCachedFolderProperties(const fs::path &folder) {
    return SCachedFolderProperties(*this, folder);
}

// Uses the general folder type, not the folder's own as ReadFolderMetadataChanges does. Without a
// reader the folder is still added or updated, with empty changes.
void LFileSystem::ApplyFolderMetadata(const fs::path &folder) {
    try {
        ol::MetadataChanges changes;
        if (TMetadataReader *reader = SFindMetadataReader(kFolderFileType))
            changes = reader->ReadMetadata(folder);
        GetUpdateInterface2()->AddOrUpdateFile(folder, changes);
    } catch (const TException &) {
        // The entry stays as it was; the next scan of the folder tries again.
    }
}
