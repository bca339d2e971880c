#include "shared/base/AFileTypes.h"

#include "shared/string/assert.h"
#include "shared/string/case_mapping.h"
#include "shared/string/utf_conversion.h"

#include <mutex>

namespace AFileTypes {

namespace {

std::string LowerCasedUtf8(std::string text) { return zorvant::string::to_lower_utf8(text); }

} // namespace

TRegistry &TRegistry::AddFileType(TFileType fileType, uint32_t typeId, const char *description, const char *shortName,
                                  std::vector<const char *> extensions, uint32_t macTypeCode, bool flag) {
    TFileTypeInfo info;
    info.mFileType = fileType;
    info.mTypeId = typeId;
    info.mMacTypeCode = macTypeCode;
    info.mFlag = flag;
    info.mExtensions = std::move(extensions);
    info.mDescription = description;
    info.mShortName = shortName;

    // A key already present keeps its first entry, so a retried fill cannot duplicate or move records.
    const auto [node, inserted] = mFileTypeToInfoMap.try_emplace(fileType, std::move(info));
    (void)inserted;
    const TFileTypeInfo *record = &node->second;
    mTypeIdToInfoMap.try_emplace(record->mTypeId, record);
    for (const char *extension : record->mExtensions) {
        mExtensionToInfoMap.try_emplace(LowerCasedUtf8(extension), record);
    }
    return *this;
}

TRegistry &TRegistry::AddFileTypeWithoutExtensions(TFileType fileType, uint32_t typeId, const char *description) {
    return AddFileType(fileType, typeId, description, "", {}, 0, false);
}

const TFileTypeInfo &TRegistry::FindInfo(TFileType fileType) const {
    const auto found = mFileTypeToInfoMap.find(fileType);
    return found == mFileTypeToInfoMap.end() ? mDefaultInfo : found->second;
}

const TFileTypeInfo &TRegistry::FindInfoByTypeId(uint32_t typeId) const {
    const auto found = mTypeIdToInfoMap.find(typeId);
    return found == mTypeIdToInfoMap.end() ? mDefaultInfo : *found->second;
}

const TFileTypeInfo &TRegistry::FindInfoByExtension(const std::string &extension) const {
    const auto found = mExtensionToInfoMap.find(LowerCasedUtf8(extension));
    return found == mExtensionToInfoMap.end() ? mDefaultInfo : *found->second;
}

void FillRegistry(TRegistry &r) {
    constexpr uint32_t kNoMacCode = 0;
    r.AddFileType(0, MakeTypeId("----"), "", "", {}, kNoMacCode, false)
        .AddFileType(1, MakeTypeId("wav-"), "Windows Wave", "Wave", {".wav"}, MakeTypeId("WAVE"), false)
        .AddFileType(2, MakeTypeId("aiff"), "Macintosh AIFF", "Aiff", {".aif", ".aiff"}, MakeTypeId("AIFF"), false)
        .AddFileType(3, MakeTypeId("xms-"), "Zorvant Meta Sound", "Xms", {".xms"}, kNoMacCode, false)
        .AddFileType(4, MakeTypeId("sd2-"), "Sounddesigner II", "Sd2", {".sd2"}, kNoMacCode, false)
        .AddFileType(5, MakeTypeId("midi"), "Standard MIDI File", "Midi", {".mid", ".midi"}, MakeTypeId("Midi"), false)
        .AddFileType(6, MakeTypeId("pcx-"), "Pcx", "Pcx", {".pcx"}, kNoMacCode, false)
        .AddFileType(7, MakeTypeId("bmp-"), "Bmp", "Bmp", {".bmp"}, kNoMacCode, false)
        .AddFileType(8, MakeTypeId("tiff"), "Tiff", "Tiff", {".tif", ".tiff"}, MakeTypeId("TIFF"), false)
        .AddFileType(9, MakeTypeId("lang"), "Zorvant Language File", "Lng", {".lng"}, kNoMacCode, false)
        .AddFileType(10, MakeTypeId("pref"), "Zorvant Preferences", "Prefs", {".cfg"}, kNoMacCode, false)
        .AddFileType(11, MakeTypeId("xos-"), "Zorvant Oxil Set", "Oxil Set", {".xos"}, kNoMacCode, false)
        .AddFileType(12, MakeTypeId("zrv-"), "Zorvant Oxil Set", "Oxil Set", {".zrv"}, kNoMacCode, false)
        .AddFileType(13, MakeTypeId("zrvb"), "Zorvant Oxil Set Bundle", "Oxil Set Bundle", {".zrvbundle"}, kNoMacCode,
                     false)
        .AddFileType(14, MakeTypeId("xoc-"), "Zorvant Oxil Clip", "Clip", {".xoc"}, kNoMacCode, false)
        .AddFileType(15, MakeTypeId("xgv-"), "Zorvant Groove", "Groove", {".xgv"}, kNoMacCode, false)
        .AddFileType(16, MakeTypeId("xpr-"), "Zorvant Device", "Device Preset", {".xpr"}, kNoMacCode, false)
        .AddFileType(17, MakeTypeId("xgr-"), "Zorvant Device Group", "Rack Preset", {".xgr"}, kNoMacCode, false)
        .AddFileType(18, MakeTypeId("xsn-"), "Zorvant Sound Data", "Xsn", {".xsn"}, kNoMacCode, false)
        .AddFileType(19, MakeTypeId("log-"), "Log File", "Log", {".log"}, kNoMacCode, false)
        .AddFileType(20, MakeTypeId("appl"), "Application", "Application", {".exe", ".com"}, kNoMacCode, false)
        .AddFileType(21, MakeTypeId("skin"), "Zorvant Theme", "Theme", {".xsk"}, kNoMacCode, false)
        .AddFileType(22, MakeTypeId("text"), "Zorvant Text", "Text", {".txt"}, MakeTypeId("TEXT"), false)
        .AddFileType(23, MakeTypeId("pysc"), "Python Script", "Script", {".py"}, kNoMacCode, false)
        .AddFileType(24, MakeTypeId("vstb"), "VST Bank", "VST Bank", {".fxb"}, kNoMacCode, false)
        .AddFileType(25, MakeTypeId("vstp"), "VST Program", "VST Program", {".fxp"}, kNoMacCode, false)
        .AddFileType(26, MakeTypeId("aupr"), "Audio Unit Preset", "AU Preset", {".aupreset"}, kNoMacCode, false)
        .AddFileType(27, MakeTypeId("mp3-"), "MPEG Audio Layer-3", "Mp3", {".mp3"}, kNoMacCode, false)
        .AddFileType(28, MakeTypeId("mp7-"), "Wave Simulation Text", "Mp7", {".mp7"}, kNoMacCode, false)
        .AddFileType(29, MakeTypeId("cidb"), "Cache Index File", "Index", {".idx"}, kNoMacCode, false)
        .AddFileType(30, MakeTypeId("fidb"), "Finder Index Database", "Db", {".db"}, kNoMacCode, false)
        .AddFileType(31, MakeTypeId("pack"), "Zorvant Oxil Pack", "Oxil Pack", {".xop"}, kNoMacCode, false)
        .AddFileType(32, MakeTypeId("oggv"), "Ogg Vorbis", "Ogg", {".ogg"}, kNoMacCode, false)
        .AddFileType(33, MakeTypeId("flac"), "Lossless Audio", "Flac", {".flac"}, kNoMacCode, false)
        .AddFileType(34, MakeTypeId("aac-"), "MPEG 4 Audio", "Mpeg4", {".m4a"}, kNoMacCode, false)
        .AddFileType(35, MakeTypeId("rex1"), "Propellerheads Rex", "Rex", {".rex", ".rcy"}, kNoMacCode, false)
        .AddFileType(36, MakeTypeId("rex-"), "Propellerheads Rex", "Rex", {".rx2"}, kNoMacCode, false)
        .AddFileType(37, MakeTypeId("xml-"), "XML", "Xml", {".xml"}, kNoMacCode, false)
        .AddFileType(38, MakeTypeId("ini-"), "Windows Config", "INI", {".ini"}, kNoMacCode, false)
        .AddFileType(39, MakeTypeId("sfnt"), "SoundFont", "SF", {".sf", ".sf2"}, kNoMacCode, false)
        .AddFileType(40, MakeTypeId("gig-"), "GigaSampler", "Giga", {".gig"}, kNoMacCode, false)
        .AddFileType(41, MakeTypeId("exs-"), "EXS", "Exs", {".exs"}, kNoMacCode, false)
        .AddFileType(42, MakeTypeId("timg"), "Toast Image", "Toast", {".toast"}, kNoMacCode, false)
        .AddFileType(43, MakeTypeId("isoi"), "ISO Image", "Iso", {".iso"}, kNoMacCode, false)
        .AddFileType(44, MakeTypeId("nki-"), "NI Kontakt", "Nki", {".nki"}, kNoMacCode, false)
        .AddFileType(45, MakeTypeId("qtmv"), "QuickTime Movie", "Mov", {".mov"}, kNoMacCode, false)
        .AddFileType(46, MakeTypeId("avi-"), "Audio/Video", "Avi", {".avi"}, kNoMacCode, false)
        .AddFileType(47, MakeTypeId("digv"), "Digital Video", "Dv", {".dv"}, kNoMacCode, false)
        .AddFileType(48, MakeTypeId("eflc"), "Encrypted FLAC", "EFlac", {".eflac"}, kNoMacCode, false)
        .AddFileType(49, MakeTypeId("mp4-"), "MPEG 4 Audio/Video", "Mpeg4", {".mp4", ".m4v"}, kNoMacCode, false)
        .AddFileType(50, MakeTypeId("jpeg"), "JPEG graphics", "Jpeg", {".jpeg", ".jpg"}, kNoMacCode, false)
        .AddFileType(51, MakeTypeId("xvp-"), "Zorvant Vexa Device", "Vexa Device", {".qorb", ".xvp"}, kNoMacCode, false)
        .AddFileType(53, MakeTypeId("gzip"), "GNU Zip", "GZip", {".gz"}, kNoMacCode, false)
        .AddFileType(54, MakeTypeId("wavp"), "WavPack", "WavPack", {".wv"}, kNoMacCode, false)
        .AddFileType(55, MakeTypeId("wvdb"), "View Render Dumps", "ARD", {".ard"}, kNoMacCode, false)
        .AddFileType(56, MakeTypeId("png-"), "Portable Network Graphics", "Png", {".png"}, kNoMacCode, false)
        .AddFileType(57, MakeTypeId("dmp-"), "Crash Log", "Dmp", {".dmp"}, kNoMacCode, false)
        .AddFileType(58, MakeTypeId("lock"), "Lock File", "Lock", {".lock"}, kNoMacCode, false)
        .AddFileType(59, MakeTypeId("wmv-"), "Windows Media Video", "Wmv", {".wmv"}, kNoMacCode, false)
        .AddFileType(60, MakeTypeId("wma-"), "Windows Media Audio", "Wma", {".wma"}, kNoMacCode, false)
        .AddFileType(61, MakeTypeId("mpg-"), "MPEG Media Video", "Mpg", {".mpg", ".m2v"}, kNoMacCode, false)
        .AddFileType(62, MakeTypeId("xad-"), "Zorvant Audio Dump", "Audio Dump", {".xad"}, kNoMacCode, false)
        .AddFileType(63, MakeTypeId("appc"), "Plugin Parameter Config", "PluginConfig", {".appc"}, kNoMacCode, false)
        .AddFileType(64, MakeTypeId("zipf"), "ZIP File", "ZIP", {".zip"}, kNoMacCode, false)
        .AddFileType(65, MakeTypeId("json"), "JSON File", "JSON", {".json"}, kNoMacCode, false)
        .AddFileType(66, MakeTypeId("bnd-"), "Band File", "Band", {".band"}, kNoMacCode, false)
        .AddFileType(67, MakeTypeId("xmp-"), "Metadata File", "XMP", {".xmp"}, kNoMacCode, false)
        .AddFileType(68, MakeTypeId("vst3"), "VST3 Preset File", "VST3 Preset", {".vstpreset"}, kNoMacCode, false)
        .AddFileType(69, MakeTypeId("bwf-"), "Broadcast Wave", "BWave", {".bwf", ".rf64"}, kNoMacCode, false)
        .AddFileType(70, MakeTypeId("scl-"), "Scala Tuning System", "Scala", {".xscl", ".scl"}, kNoMacCode, false)
        .AddFileTypeWithoutExtensions(71, MakeTypeId("fldr"), "Folder")
        .AddFileTypeWithoutExtensions(72, MakeTypeId("pfld"), "Project")
        .AddFileTypeWithoutExtensions(73, MakeTypeId("dfld"), "Device")
        .AddFileTypeWithoutExtensions(74, MakeTypeId("lfld"), "OxilPack Folder")
        .AddFileTypeWithoutExtensions(75, MakeTypeId("back"), "Backup Folder")
        .AddFileTypeWithoutExtensions(76, MakeTypeId("tmpl"), "Templates Folder");
}

const TRegistry &GetRegistry() {
    static TRegistry sRegistry;
    // Separate from the static's own guard: a fill that throws leaves the flag unset, so the next
    // call fills again.
    static std::once_flag sFilled;
    std::call_once(sFilled, [] {
        FillRegistry(sRegistry);
        ZRV_ASSERT(sRegistry.mFileTypeToInfoMap.size() == AFileTypes::KFileTypeCount);
    });
    return sRegistry;
}

const std::vector<const char *> &GetExtensions(TFileType fileType) {
    return GetRegistry().FindInfo(fileType).mExtensions;
}

const char *GetShortName(TFileType fileType) { return GetRegistry().FindInfo(fileType).mShortName; }

uint32_t GetTypeId(TFileType fileType) { return GetRegistry().FindInfo(fileType).mTypeId; }

TFileType FileTypeFromTypeId(uint32_t typeId) { return GetRegistry().FindInfoByTypeId(typeId).mFileType; }

std::u16string_view PathFileName(std::u16string_view path) {
    if (path.empty())
        return path;
    if (path.back() == u'/') {
        // The path type names a trailing separator "." (or the root itself for a root alone).
        return path.find_first_not_of(u'/') == std::u16string_view::npos ? path : std::u16string_view(u".");
    }
    const size_t separator = path.rfind(u'/');
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

std::u16string_view PathExtension(std::u16string_view path) {
    const std::u16string_view name = PathFileName(path);
    if (name == u"." || name == u"..")
        return {};
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
}

TFileType FileTypeFromPath(std::u16string_view path, const TFileTypeMask &mask) {
    const std::u16string_view extension = PathExtension(path);
    if (extension.empty())
        return 0;
    const TRegistry &registry = GetRegistry();
    const std::string lowered =
        LowerCasedUtf8(zorvant::string::utf16_to_utf8(extension.data(), extension.data() + extension.size()));
    const auto found = registry.mExtensionToInfoMap.find(lowered);
    if (found == registry.mExtensionToInfoMap.end() || !mask.Contains(found->second->mFileType))
        return 0;
    return found->second->mFileType;
}

TFileType FileTypeFromPathAnyType(std::u16string_view path) { return FileTypeFromPath(path, TFileTypeMask::All()); }

TFileType FileTypeFromPathAllTypes(std::u16string_view path) {
    return FileTypeFromPath(PathFileName(path), TFileTypeMask::All());
}

std::function<bool(std::u16string_view)> MakeFileTypeFilter(const TFileTypeMask &mask) {
    return [mask](std::u16string_view path) { return mask.Contains(FileTypeFromPathAllTypes(path)); };
}

} // namespace AFileTypes
