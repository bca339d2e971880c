// Metadata read from a file or handed over as a change set, applied to the file's library entry: the
// metadata rows and, derived from them, the entry's type, subtype, device columns, visibility, search
// row and device references; plus the cloud and user data of an entry.
//
// A metadata update deletes the entry's metadata rows before it inserts the new ones, and writes a new
// search row: each update runs whole in one exclusive transaction, so that a failure leaves the stored
// entry as it was and no other process sees it half written.

#include "library/FileDataReaders.h"
#include "library/FileRecordStatements.h"
#include "library/TFileDatabase.h"
#include "library/device_id.h"

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

// All bits except the lowest. Applied to flags of 3 it leaves 2, which UpdateFile stores for this
// entry alone; applied to 1 it leaves 0, and UpdateFile then hides everything below as well.
constexpr std::int32_t kHiddenFromBrowsingMask = -2;
constexpr std::int32_t kSyncedEditFlag = 256;

// The array length of 5 is four characters plus the terminating null, so a code of another length
// does not compile.
constexpr std::uint32_t STypeId(const char (&code)[5]) { return AFileTypes::MakeTypeId(code); }

// The enumerator of a known four-character type, else 0.
AFileTypes::TFileType SKnownFileType(const std::optional<ol::Metadata> &metadata) {
    // Missing metadata and a type code without an enumerator both give 0, and callers then fall
    // back to a type from elsewhere.
    return metadata ? AFileTypes::FileTypeFromTypeId(metadata->mFileType) : 0;
}

// The entry of a path on disk, found or created with the file-name identity.
std::int32_t SAddOrFindPath(TFileDatabase &database, const fs::path &path) {
    return database.AddOrUpdateFileResource(TLibraryLocation::FromPath(path, SLibraryFileTypeOfPath(path)),
                                            std::nullopt);
}

} // namespace

// Derives the device columns, the subtype and the visibility mask from metadata. The subtype may
// be set several times and the last match wins: a backup mark with a clip type of 2 ends as
// "wkpA", not "wkpB". Keep the order of the blocks for that reason. Without metadata the result is
// a default TPresetDeviceData.
TPresetDeviceData TFileDatabase::DeviceIdForPreset(const std::optional<ol::Metadata> &metadata) {
    TPresetDeviceData device;
    if (!metadata)
        return device;
    const std::string deviceType = metadata->stringValue(ol::keyId("DvTy"), std::string());
    // Any other text, or none, leaves the device type at its default.
    if (deviceType == "Instrument")
        device.mDeviceType = ol::kInstrumentDeviceType;
    else if (deviceType == "Midi Effect")
        device.mDeviceType = ol::kMidiEffectDeviceType;
    else if (deviceType == "Audio Effect")
        device.mDeviceType = ol::kAudioEffectDeviceType;

    // Vendor and subtype are derived from the device id only when there is one.
    const std::string deviceId = metadata->stringValue(ol::keyId("DvId"), std::string());
    if (!deviceId.empty()) {
        device.mDeviceId = TString::FromUtf8(deviceId);
        device.mDeviceVendor = static_cast<std::int32_t>(ol::deviceVendorOf(deviceId));
        if (deviceId == "device:zorvant:instr:InstrumentGroupDevice") {
            // A group device that contains the drum group device counts as a drum rack.
            if (metadata->stringValues(ol::keyId("DvCI")).contains("device:zorvant:instr:DrumGroupDevice"))
                device.mSubtype = static_cast<std::int32_t>(STypeId("drdp"));
        } else if (const std::uint32_t special = ol::fileTypeForSpecialDeviceId(deviceId); special != 0) {
            // Reached only for ids other than the group device, and only when the lookup knows a
            // type for the id; otherwise the subtype is left alone.
            device.mSubtype = static_cast<std::int32_t>(special);
        }
    }
    // Only the first value is looked at; zero or no value means no mask, so the caller's flags
    // pass through unchanged.
    const ol::MetadataIntValues &hidden = metadata->intValues(ol::keyId("FoHC"));
    if (!hidden.empty() && *hidden.begin() != 0)
        device.mFlagsMask = kHiddenFromBrowsingMask;
    const ol::MetadataIntValues &backup = metadata->intValues(ol::keyId("DoBc"));
    if (!backup.empty() && *backup.begin() != 0)
        device.mSubtype = static_cast<std::int32_t>(STypeId("wkpB"));
    // Clip types other than 2 and 4 keep the subtype found so far.
    const ol::MetadataIntValues &clipType = metadata->intValues(ol::keyId("clty"));
    if (!clipType.empty() && *clipType.begin() == 2)
        device.mSubtype = static_cast<std::int32_t>(STypeId("wkpA"));
    else if (!clipType.empty() && *clipType.begin() == 4)
        device.mSubtype = static_cast<std::int32_t>(STypeId("wkpM"));
    // Comes last, so a match here overrides each subtype set above.
    const std::string patchType = metadata->stringValue(ol::keyId("VxTy"), std::string());
    if (patchType == "Vexa Note Transformation")
        device.mSubtype = static_cast<std::int32_t>(STypeId("vxMT"));
    else if (patchType == "Vexa Note Generator")
        device.mSubtype = static_cast<std::int32_t>(STypeId("vxMG"));
    return device;
}

// Returns null when there is no type; callers hand the result on to the search row as it is.
const char *TFileDatabase::GetFileTypeShortName(std::uint32_t fileType) {
    if (fileType == ol::kNoFileType)
        return nullptr;
    return AFileTypes::GetShortName(AFileTypes::FileTypeFromTypeId(fileType));
}

void TFileDatabase::UpdateFileFromMetadata(std::int32_t fileId, const TFileSystemItem &item,
                                           const std::optional<ol::Metadata> &metadata) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    // The type in the metadata wins when it is a known one; otherwise the type of the file system
    // item is used.
    const std::uint32_t fileType =
        SKnownFileType(metadata) != 0 ? metadata->mFileType : AFileTypes::GetTypeId(item.mFileType);
    const TPresetDeviceData device = DeviceIdForPreset(metadata);
    // Without a version in the metadata, -1 makes UpdateFile keep the stored one.
    const std::int32_t scannerVersion = metadata && metadata->mMdVersion >= 0 ? metadata->mMdVersion : -1;
    // Stays empty unless the metadata asks for hiding, and UpdateFile then leaves visibility
    // alone. With the mask, stored flags of 3 become 2.
    std::optional<std::int32_t> flags;
    if (device.mFlagsMask)
        flags = *device.mFlagsMask & GetFileFlags(fileId);
    UpdateFile(fileId, static_cast<std::int32_t>(fileType), static_cast<std::uint32_t>(item.mModificationTime),
               static_cast<std::uint64_t>(item.mSize), flags, scannerVersion, device.mDeviceType, device.mDeviceVendor,
               device.mDeviceId, device.mSubtype);
    // Has to come before UpdateFileDevices, which gets only the id and works from what is stored.
    if (metadata)
        StoreMetadata(fileId, *metadata);
    UpdateSearchAggregationInTransaction(fileId, TString(item.mPath.filename().native()),
                                         GetFileTypeShortName(fileType), metadata);
    UpdateFileDevices(fileId);
    SCommitTransaction(transaction);
}

// A known type in the metadata takes precedence over the one judged from the path.
std::int32_t TFileDatabase::AddOrUpdateFile(const fs::path &path, const std::optional<ol::Metadata> &metadata) {
    const AFileTypes::TFileType knownType = SKnownFileType(metadata);
    const AFileTypes::TFileType fileType = knownType != 0 ? knownType : SLibraryFileTypeOfPath(path);
    return AddOrUpdateFileResource(TLibraryLocation::FromPath(path, fileType), metadata);
}

std::int32_t TFileDatabase::AddChildFile(std::int32_t parentId, const TString &name, std::uint32_t modTime,
                                         std::uint64_t size, AFileTypes::TFileType fileType,
                                         std::optional<std::int32_t> flags,
                                         const std::optional<ol::Metadata> &metadata) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    // The lookup returns 0 for a new name, which makes InsertFile insert, or the id of the
    // existing child, which makes it update. Doing the lookup inside the exclusive transaction
    // keeps another process from adding the same name between lookup and insert.
    const std::int32_t id =
        InsertFileOfType(FindChildFileId(parentId, name), parentId, name, modTime, size, fileType, flags, metadata);
    SCommitTransaction(transaction);
    return id;
}

// Applies the changes to the stored metadata and returns what really changed, which can be less
// than what was asked for. An entry without stored metadata is treated as having an empty set.
ol::MetadataChanges TFileDatabase::ApplyMetadataChanges(std::int32_t fileId, const ol::MetadataChanges &changes) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    const ol::Metadata base = ReadMetadata(fileId, false).value_or(ol::Metadata());
    const ol::Metadata applied = ol::applyMetadataChanges(base, changes);
    ol::MetadataChanges result = ol::diffMetadata(applied, base);
    // When the changes leave the metadata as it was, no row is rewritten and the empty result
    // tells the caller so.
    if (result.empty()) {
        SCommitTransaction(transaction);
        return result;
    }
    if (const std::optional<TString> name = ReadFileName(fileId)) {
        // Stored metadata carries no file type; without one in the changes the search row keeps the
        // short name of the entry's stored type instead of losing it.
        const std::uint32_t fileType =
            applied.mFileType != ol::kNoFileType ? applied.mFileType : static_cast<std::uint32_t>(GetFileType(fileId));
        UpdateSearchAggregationInTransaction(fileId, *name, GetFileTypeShortName(fileType), applied);
    }
    // Takes the full resulting metadata and not just the difference, because storing replaces the
    // entry's rows: values missing here would be lost.
    StoreMetadata(fileId, applied);
    UpdateFileDevices(fileId);
    SCommitTransaction(transaction);
    return result;
}

// Writes the edit columns and the metadata of one entry under a single outer transaction;
// ApplyMetadataChanges begins its own inside it. The path's entry is created when the library does
// not have it yet.
void TFileDatabase::UpdateCloudManagerData(const fs::path &path, const TString &editSource, std::int32_t editDate,
                                           const TString &songId, const TString &hashId, bool syncFlag,
                                           const std::vector<TCloudReference> &references) {
    zorvant::database::Transaction transaction = BeginTransaction(true);
    const std::int32_t id = SAddOrFindPath(*this, path);
    {
        // The block releases the statement before the lookups and metadata writes that follow.
        TDbStatementRef update = SRegisteredStatement(*this, KUpdateCloudManagerDataStmt);
        update->BindInt(":fileid", id)
            .BindText(":editsource", editSource)
            .BindInt(":editdate", editDate)
            .BindInt(":syncflag", syncFlag ? kSyncedEditFlag : 0);
        update->Execute();
    }
    ol::MetadataChanges changes;
    // Starting with a deletion keeps references of an earlier call from staying beside the ones
    // added below.
    changes.deleteAll();
    changes.deleteAllFor(ol::keyId("CcSI")).addStringValue(ol::keyId("CcSI"), songId.ToStdString());
    changes.deleteAllFor(ol::keyId("CcHI")).addStringValue(ol::keyId("CcHI"), hashId.ToStdString());
    // A reference is stored as the file id of its path, under the reference's own key. Paths the
    // library does not know get an entry first, so this loop can insert files.
    for (const TCloudReference &reference : references)
        changes.addIntValue(reference.mKey, SAddOrFindPath(*this, reference.mPath));
    ApplyMetadataChanges(id, changes);
    SCommitTransaction(transaction);
}

// Only reads: unlike UpdateCloudManagerData, it does not create an entry for an unknown path but
// returns an empty result, as it also does when the entry has no usage row.
std::optional<TFileMetadataChanges> TFileDatabase::GetUserData(const fs::path &path) {
    const std::int32_t id = FindFileIdByPath(path);
    if (id < 1)
        return std::nullopt;
    TFileMetadataChanges record;
    {
        TDbStatementRef query = SRegisteredStatement(*this, KSqlGetUserDataQuery);
        query->BindInt(":fileid", id);
        TFileUsage usage;
        if (!SReadFileUsageRow(*query, usage))
            return std::nullopt;
        record.mUseCount = usage.mUseCount;
        record.mColors = usage.mColors;
    }
    record.mPath = path;
    // The difference to empty metadata turns the stored values into a change set that would add
    // them. Without stored metadata mChanges keeps its default.
    if (const std::optional<ol::Metadata> stored = ReadMetadata(id, true))
        record.mChanges = ol::diffMetadata(*stored, ol::Metadata());
    return record;
}

// Takes no transaction of its own, so it becomes part of whichever one the caller has open.
void TFileDatabase::IncrementFeValuesUpdateCount() {
    TDbStatementRef statement = SRegisteredStatement(*this, KIncrementFeValuesUpdateCount);
    statement->Execute();
}
