#pragma once
// The label and hot-swap component tests' helpers: a small library built through the database's own
// record operations (places, folders, entries with metadata and their search rows, virtual folders,
// packs), and readers of what a query answered.
//
// Entries are addressed by paths below "/zrv-label-library" that do not exist on disk: every entry is
// stored with the file type its metadata names, and the folders above it are made as plain folders on
// the way.

#include "library/LibraryDeviceNames.h"
#include "library/MetadataKeySqlLookup.h"
#include "library/TFileData.h"
#include "library/TFileDatabase.h"
#include "library/THotSwapFilter.h"
#include "library/TPluginEntry.h"
#include "library/TPluginsLabelDbComponent.h"
#include "library/metadata.h"
#include "library/metadata_keys.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Whether the call ran a statement: on a database that was never opened every statement lookup
// throws, so a call that answers there decided without the database.
template <typename TCall> bool SRunsAQuery(TCall &&call) {
    try {
        call();
    } catch (const TException &) {
        return true;
    }
    return false;
}

inline std::string SUtf8(const TString &text) { return text.ToUtf8().Data(); }

// The names of the rows (file or pack records) in their order.
template <typename TRow> std::vector<std::string> SNames(const std::vector<TRow> &rows) {
    std::vector<std::string> names;
    for (const TRow &row : rows)
        names.push_back(SUtf8(row.mName));
    return names;
}

inline std::vector<std::string> SNames(const std::vector<TString> &texts) {
    std::vector<std::string> names;
    for (const TString &text : texts)
        names.push_back(SUtf8(text));
    return names;
}

// Each row as its name and whether it is a direct match ("Effects:0"), in name order.
template <typename TRow> std::vector<std::string> SMatches(const std::vector<TRow> &rows) {
    std::vector<std::string> matches;
    for (const TRow &row : rows)
        matches.push_back(SUtf8(row.mName) + (row.mIsDirectMatch ? ":1" : ":0"));
    std::sort(matches.begin(), matches.end());
    return matches;
}

// The same, in name order, for lists whose order no statement fixes.
template <typename TRows> std::vector<std::string> SSortedNames(const TRows &rows) {
    std::vector<std::string> names = SNames(rows);
    std::sort(names.begin(), names.end());
    return names;
}

// A filter as the browser writes it: {kind, value, mask}.
inline std::string SFilterText(const THotSwapFilter &filter) {
    return "{" + std::to_string(filter.mKind) + ", " + std::to_string(filter.mValue) + ", " +
           std::to_string(filter.mFileKindMask) + "}";
}

// One metadata key of an entry by its registry name, with text or integer values.
struct TTestValue {
    std::string mKey;
    std::vector<std::string> mTexts;
    std::vector<std::int64_t> mInts = {};
};

inline constexpr std::uint32_t SType(const char (&code)[5]) { return AFileTypes::MakeTypeId(code); }

// Place kinds (places.folder_kind) the label views tell apart.
inline constexpr std::int32_t kCorePlace = 0;
inline constexpr std::int32_t kUserPlace = 1;
inline constexpr std::int32_t kUserFolderPlace = 2;
inline constexpr std::int32_t kPackPlace = 6;
inline constexpr std::int32_t kBuiltinPlace = 8;

class TLabelTestLibrary {
public:
    // The statements name metadata keys through metadatakeyid(), which answers from the key registry
    // once the lookup is installed, as the front end does at start-up.
    TLabelTestLibrary() : mDatabase(new TFileDatabase(KDbOptionMayCreate)) {
        SSetMetadataKeyLookup(SMetadataKeyRegistryLookup());
        mDatabase->OpenInMemory();
    }
    ~TLabelTestLibrary() { SSetMetadataKeyLookup({}); }
    TLabelTestLibrary(const TLabelTestLibrary &) = delete;
    TLabelTestLibrary &operator=(const TLabelTestLibrary &) = delete;

    TFileDatabase &Database() { return *mDatabase; }

    static zorvant::filesystem::path Path(const std::string &path) {
        return zorvant::filesystem::u8path(("/zrv-label-library/" + path).c_str());
    }

    // A plain folder with the folders above it.
    std::int32_t Folder(const std::string &path) {
        return Remember(
            path, mDatabase->FindOrCreateFolders(TLibraryLocation::FromFolderPath(Path(path)), std::nullopt).mFileId);
    }

    // A folder registered as a place of the kind. Entries take their place when they are added, so a
    // place comes before what lies in it. A type other than a plain folder's makes the place an entry of
    // that type (a library folder, 'lfld'), with the metadata given.
    std::int32_t Place(const std::string &path, std::int32_t kind, std::uint32_t type = 0,
                       const std::vector<TTestValue> &values = {}) {
        const std::int32_t id = type != 0 ? Entry(path, type, values) : Folder(path);
        mDatabase->InsertLibraryFolder({id, kind, TString::FromUtf8(path)});
        return id;
    }

    // An entry of the four-character file type with its metadata and search row.
    std::int32_t Entry(const std::string &path, std::uint32_t type, const std::vector<TTestValue> &values = {}) {
        zorvant::oxil_library::Metadata metadata;
        metadata.mFileType = type;
        for (const TTestValue &value : values) {
            const auto &key = zorvant::oxil_library::metadataKeyRegistry().findByName(value.mKey);
            EXPECT_TRUE(key) << value.mKey;
            for (const std::string &text : value.mTexts)
                metadata.addStringValue(key.mId, text);
            for (std::int64_t number : value.mInts)
                metadata.addIntValue(key.mId, number);
        }
        return Remember(path, mDatabase->AddOrUpdateFile(Path(path), metadata));
    }

    // A device folder of the device type (1, 2, 4) and identifier.
    std::int32_t DeviceFolder(const std::string &path, std::int32_t deviceType, const std::string &deviceId) {
        return Entry(path, SType("dfld"),
                     {{"device-type", {SUtf8(SDeviceCategoryName(deviceType))}}, {"device-id", {deviceId}}});
    }

    // A device preset ('xpr-'; 'xgr-' for a device-group preset) of the device, with its "type" values.
    std::int32_t Preset(const std::string &path, const std::string &deviceId, std::vector<std::string> types = {},
                        std::uint32_t type = SType("xpr-")) {
        return Entry(path, type, {{"cont-device-id", {deviceId}}, {"type", types}});
    }

    void VirtualFolder(const std::string &name, std::int32_t group, const std::vector<std::string> &patterns) {
        TVirtualFolderEntry folder{TString::FromUtf8(name), group, {}};
        for (const std::string &pattern : patterns)
            folder.mPatterns.push_back(TString::FromUtf8(pattern));
        mDatabase->InsertVirtualFolder(folder);
    }

    // A pack record below "<packs>": 'vpak' available, 'upck' unavailable.
    std::int32_t Pack(const std::string &name, std::uint32_t type, const std::string &pageUrl = {}) {
        TPackRecord pack;
        pack.mName = TString::FromUtf8(name);
        pack.mPackUniqueId = TString::FromUtf8("id:" + name);
        pack.mFileType = static_cast<std::int32_t>(type);
        if (!pageUrl.empty())
            pack.mPageUrl = TUrl(TString::FromUtf8(pageUrl));
        return Remember("<packs>/" + name, mDatabase->AddOrUpdatePack(pack));
    }

    // Colours have no record operation below the colour label's; written as the column holds them.
    void SetColors(const std::string &path, std::int32_t colors) {
        mDatabase->Execute(
            ("UPDATE files SET colors = " + std::to_string(colors) + " WHERE file_id = " + std::to_string(Id(path)))
                .c_str());
    }

    // A plug-in entry below "<plugins>" as the host's list brings it, enabled; remembered as
    // "<plugins>/" and its name.
    std::int32_t Plugin(const TPluginEntry &plugin) {
        const std::int32_t id = mDatabase->AddOrUpdatePlugin(plugin);
        mDatabase->GetPluginsLabelComponent().SetPluginEnabled(id, true);
        return Remember("<plugins>/" + SUtf8(plugin.mName), id);
    }

    // The first column of the first row of a statement, 0 when there is none.
    std::int64_t Number(const std::string &sql) {
        TDbStatementRef query = mDatabase->GetConnection()->CreateStatement(sql.c_str());
        std::int64_t value = 0;
        if (query->Next())
            query->GetColumnInt64(0, value);
        return value;
    }

    // Hides the entry and what lies below it from the browser.
    void Hide(const std::string &path) { mDatabase->SetVisibilityFlags(Id(path), 0); }

    std::int32_t Id(const std::string &path) const {
        const auto found = mIds.find(path);
        EXPECT_NE(found, mIds.end()) << path;
        return found == mIds.end() ? 0 : found->second;
    }

private:
    std::int32_t Remember(const std::string &path, std::int32_t id) {
        EXPECT_GT(id, 0) << path;
        mIds[path] = id;
        return id;
    }

    TPtr<TFileDatabase> mDatabase;
    std::map<std::string, std::int32_t> mIds;
};

inline const std::string kDrumGroupDeviceId = "device:zorvant:instr:DrumGroupDevice";

// Folders of a core place as the children and crate views browse them:
//   Core/Arp Up.xpr (MIDI effect)
//   Core/Effects/Reverb Hall.xpr, Core/Effects/Sub/Delay Tape.xpr (audio effects)
//   Core/Synths/Pad Warm.xpr, Kit Acoustic.xgr (a drum kit by its "type"), Rack.xpr (a drum kit by its
//       "device-folder") (instruments)
//   Core/Kits/Kit Electro.xgr (a drum kit)
//   Core/Loops/Beat.wav (a sample)
//   Core/Hidden/Lead.xpr (an instrument, hidden with its folder)
inline void SAddBrowseFolders(TLabelTestLibrary &library) {
    const auto device = [](const char *type) { return TTestValue{"device-type", {type}}; };
    library.Place("Core", kCorePlace);
    library.Entry("Core/Arp Up.xpr", SType("xpr-"), {device("Midi Effect")});
    library.Entry("Core/Effects/Reverb Hall.xpr", SType("xpr-"), {device("Audio Effect")});
    library.Entry("Core/Effects/Sub/Delay Tape.xpr", SType("xpr-"), {device("Audio Effect")});
    library.Entry("Core/Synths/Pad Warm.xpr", SType("xpr-"), {device("Instrument")});
    library.Entry("Core/Synths/Kit Acoustic.xgr", SType("xgr-"), {device("Instrument"), {"type", {ZRV_DRUM_KIT_NAME}}});
    library.Entry("Core/Synths/Rack.xpr", SType("xpr-"),
                  {device("Instrument"), {"device-folder", {kDrumGroupDeviceId}}});
    library.Entry("Core/Kits/Kit Electro.xgr", SType("xgr-"), {device("Instrument"), {"type", {ZRV_DRUM_KIT_NAME}}});
    library.Entry("Core/Loops/Beat.wav", SType("wav-"));
    library.Entry("Core/Hidden/Lead.xpr", SType("xpr-"), {device("Instrument")});
    library.Folder("Core/Effects");
    library.Folder("Core/Effects/Sub");
    library.Folder("Core/Synths");
    library.Folder("Core/Kits");
    library.Folder("Core/Loops");
    library.Folder("Core/Hidden");
    library.Hide("Core/Hidden");
}

// A plug-in of the host's list: name, path in the plug-in tree ("::" between levels), device id.
inline TPluginEntry SPluginEntry(const std::string &name, const std::string &path, const std::string &deviceId) {
    TPluginEntry plugin;
    plugin.mName = TString::FromUtf8(name);
    plugin.mPath = TString::FromUtf8(path);
    plugin.mDeviceId = TString::FromUtf8(deviceId);
    return plugin;
}
