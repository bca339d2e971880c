/*
 * Classifies a folder as plain, project, device, pack, backup or templates, and fills
 * TFolderProperties from either of two sources. SReadFolderProperties asks the parser installed by
 * SSetFolderPropertiesParser, while SFolderPropertiesFromMetadata reads the same fields from
 * stored metadata. SFolderFileType starts from the parser's result and lets SFolderFileTypeOf rank
 * it against what lies on disk; without a readable result the disk alone decides. The installed
 * parser is the one piece of state shared between calls.
 */
#include "shared/oxil-library/FolderProperties.h"

#include "library/metadata_keys.h"
#include "shared/base/TBaseException.h"
#include "shared/filesystem/operations.h"
#include "shared/oxil-library/LibraryPaths.h"

#include <exception>
#include <system_error>
#include <vector>

namespace fs = zorvant::filesystem;
namespace ol = zorvant::oxil_library;

namespace {

// Returns a reference to the pointer itself, so the getter and the setter work on the same slot,
// which starts out null.
IFolderPropertiesParser *&PropertiesParser() {
    static IFolderPropertiesParser *parser = nullptr;
    return parser;
}

bool NameIs(const fs::path &p, const char16_t *name) { return p.filename().native() == name; }

// The array parameter accepts only keys of four characters plus the terminator. A key with several
// values yields the first one, a key with none an empty text.
TString FirstString(const ol::Metadata &metadata, const char (&key)[5]) {
    const ol::MetadataStringValues &values = metadata.stringValues(ol::keyId(key));
    return values.empty() ? TString() : TString::FromUtf8(*values.begin());
}

bool Flag(const ol::Metadata &metadata, const char (&key)[5]) {
    const ol::MetadataIntValues &values = metadata.intValues(ol::keyId(key));
    // A missing value and a stored 0 both read as false.
    return !values.empty() && *values.begin() != 0;
}

} // namespace

IFolderPropertiesParser *SFolderPropertiesParser() { return PropertiesParser(); }

IFolderPropertiesParser *SSetFolderPropertiesParser(IFolderPropertiesParser *parser) {
    // Saved before the slot is overwritten, so that a caller can put the earlier parser back
    // later.
    IFolderPropertiesParser *before = PropertiesParser();
    PropertiesParser() = parser;
    return before;
}

std::int32_t SDeviceTypeFromDisplayName(const TString &name) {
    if (name == "Instrument")
        return 1;
    if (name == "Midi Effect")
        return 4;
    if (name == "Audio Effect")
        return 2;
    return 0;
}

fs::path SFolderInfoFilePath(const fs::path &folder) {
    return folder / SFolderInfoFolderName() / fs::path(u"Properties.cfg");
}

fs::path SFolderMetadataFilePath(const fs::path &folder) {
    return folder / SFolderInfoFolderName() / fs::path(u"Metadata.cfg");
}

bool SHasFolderInfoFiles(const fs::path &folder) {
    // One of the two files is not enough: a folder with Properties.cfg but no Metadata.cfg gives
    // false.
    return fs::is_regular_file(SFolderInfoFilePath(folder)) && fs::is_regular_file(SFolderMetadataFilePath(folder));
}

bool SIsProjectFolder(const fs::path &folder) {
    // A path without a last component, such as an empty one, does not count as a project, whatever
    // lies below it.
    if (folder.filename().empty())
        return false;
    // Either marker suffices, the project info folder or the project info file.
    return fs::is_directory(folder / SProjectInfoFolderName()) ||
           fs::is_regular_file(folder / fs::path(u"Zorvant Project Info.cfg"));
}

bool SIsProjectBackupFolder(const fs::path &folder) {
    // The name is compared first, so the disk is not touched for folders with another name. The
    // backup's direct parent has to be the project.
    return NameIs(folder, u"Backup") && fs::is_directory(folder) && SIsProjectFolder(folder.parent_path());
}

bool SIsTemplatesFolder(const fs::path &folder) {
    if (!NameIs(folder, u"Templates") || !fs::is_directory(folder))
        return false;
    const fs::path parent = folder.parent_path();
    // A folder with both info files may hold templates too, so the parent need not be a project.
    return SIsProjectFolder(parent) || SHasFolderInfoFiles(parent);
}

bool SReadFolderProperties(const fs::path &folder, TFolderProperties &out) {
    IFolderPropertiesParser *parser = PropertiesParser();
    const fs::path file = SFolderInfoFilePath(folder);
    if (parser == nullptr || file.empty())
        return false;
    // Parsed into a local record, so that a parse that fails halfway leaves nothing in the
    // caller's out.
    TFolderProperties properties;
    // Exceptions of both families end as false, which lets SFolderFileType fall back to the disk
    // checks instead of failing.
    try {
        if (!parser->Parse(file, properties))
            return false;
    } catch (const std::exception &) {
        return false;
    } catch (const TBaseException &) {
        return false;
    }
    out = properties;
    return true;
}

// The first match wins, so the order of the tests is the ranking. A folder with both a device id
// and a pack id is a device folder, 73, and one flagged as templates is 76 even when it also holds
// project info.
std::int32_t SFolderFileTypeOf(const fs::path &folder, const TFolderProperties &properties) {
    if (!properties.mDeviceId.IsEmpty())
        return kDeviceFolderFileType;
    if (!properties.mPackId.IsEmpty())
        return kPackFolderFileType;
    if (properties.mIsTemplatesFolder)
        return kTemplatesFolderFileType;
    // From here on the answer comes from the disk. The project test precedes the two name-based
    // ones, so a project that is itself named Backup inside another project stays 72.
    if (SIsProjectFolder(folder))
        return kProjectFolderFileType;
    if (SIsProjectBackupFolder(folder))
        return kProjectBackupFolderFileType;
    if (SIsTemplatesFolder(folder))
        return kTemplatesFolderFileType;
    return kFolderFileType;
}

std::int32_t SFolderFileType(const fs::path &folder) {
    TFolderProperties properties;
    if (SReadFolderProperties(folder, properties))
        return SFolderFileTypeOf(folder, properties);
    // Same tests in the same order as the disk part of SFolderFileTypeOf; a change to one has to
    // be made in the other, or a folder's type would depend on whether its properties could be
    // read.
    if (SIsProjectFolder(folder))
        return kProjectFolderFileType;
    if (SIsProjectBackupFolder(folder))
        return kProjectBackupFolderFileType;
    if (SIsTemplatesFolder(folder))
        return kTemplatesFolderFileType;
    return kFolderFileType;
}

TFolderProperties SFolderPropertiesFromMetadata(const ol::Metadata &metadata) {
    TFolderProperties properties;
    properties.mIsProtected = Flag(metadata, "FoPr");
    properties.mIsHiddenInBrowser = Flag(metadata, "FoHC");
    properties.mIsTemplatesFolder = Flag(metadata, "FoTp");
    properties.mIsBuiltinContent = Flag(metadata, "FoBt");
    properties.mDeviceId = FirstString(metadata, "DvId");
    // "DvId" takes precedence; "FoDv" is consulted only when the first gave no text.
    if (properties.mDeviceId.IsEmpty())
        properties.mDeviceId = FirstString(metadata, "FoDv");
    properties.mDeviceFolderEquivalent = FirstString(metadata, "FoDE");
    properties.mDeviceType = FirstString(metadata, "DvTy");
    properties.mPackId = FirstString(metadata, "PaId");
    properties.mPackName = FirstString(metadata, "PaNm");
    const TString version = FirstString(metadata, "PaVr");
    if (!version.IsEmpty())
        properties.mPackVersion = SParseVersionTriple(version);
    properties.mSourceVendor = FirstString(metadata, "PaVn");
    return properties;
}

// Tests for presence, not value: a "FoPr" stored as 0 still counts here, although Flag reads it as
// false.
bool SHasFolderPropertyKeys(const ol::Metadata &metadata) {
    for (const ol::MetadataKeyId key : {ol::keyId("FoDv"), ol::keyId("FoPr"), ol::keyId("FoTp"), ol::keyId("PaId")})
        if (metadata.mValues.count(key) != 0)
            return true;
    return false;
}

TVersionTriple SParseVersionTriple(const TString &text) {
    std::int32_t numbers[3] = {0, 0, 0};
    const std::vector<TString> pieces = text.Split(TString("."));
    // Pieces after the third are ignored and missing ones stay 0: "3" gives 3.0.0 and "2.x.7.9"
    // gives 2.0.7.
    for (std::size_t i = 0; i < pieces.size() && i < 3; ++i) {
        bool valid = false;
        const std::int32_t value = pieces[i].ToInt(&valid);
        // A piece that is no number or is negative becomes 0 without spoiling its neighbours.
        numbers[i] = valid && value >= 0 ? value : 0;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

// Writes all three numbers, so a text parsed from "1.2" comes back as "1.2.0".
TString SFormatVersionTriple(const TVersionTriple &version) {
    TString text = TString::FromInt(version.mMajor);
    text += ".";
    text.AppendInt(version.mMinor);
    text += ".";
    text.AppendInt(version.mPatch);
    return text;
}
