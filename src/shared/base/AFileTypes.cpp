/*
 * Records about each file type live in one hash map, and two further maps index them by type id
 * and by lower-cased extension. GetRegistry fills all three once from an included table, and the
 * accessors below it read through that shared instance. Classifying a path cuts it to its file
 * name, takes the last extension, lower-cases it as UTF-8 and looks it up, and a type mask then
 * decides whether the answer counts. A failed lookup yields a default record or type 0 and never
 * an error.
 */
#include "shared/base/AFileTypes.h"

#include "shared/string/assert.h"
#include "shared/string/case_mapping.h"
#include "shared/string/utf_conversion.h"

#include <mutex>

namespace AFileTypes {

namespace {

std::string LowerCasedUtf8(std::string text) { return zorvant::string::to_lower_utf8(text); }

} // namespace

// The texts and extensions are kept as bare pointers, so they must outlive the registry, as string
// literals do.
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
    // This is the stored record, not the arguments: for a file type already present it is the
    // earlier entry. After a fill that threw halfway, the retry therefore still adds the index
    // entries that the first attempt did not reach.
    const TFileTypeInfo *record = &node->second;
    mTypeIdToInfoMap.try_emplace(record->mTypeId, record);
    for (const char *extension : record->mExtensions) {
        // The first row to claim an extension keeps it, so the order of rows decides which type a
        // shared extension names.
        mExtensionToInfoMap.try_emplace(LowerCasedUtf8(extension), record);
    }
    return *this;
}

TRegistry &TRegistry::AddFileTypeWithoutExtensions(TFileType fileType, uint32_t typeId, const char *description) {
    return AddFileType(fileType, typeId, description, "", {}, 0, false);
}

const TFileTypeInfo &TRegistry::FindInfo(TFileType fileType) const {
    const auto found = mFileTypeToInfoMap.find(fileType);
    // Both branches are members of the registry, so the reference stays valid as long as the
    // registry does.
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

namespace {

// The classic Mac OS type code of a row, 0 for "".
constexpr uint32_t MacTypeCode(const char (&code)[5]) { return MakeTypeId(code); }
// The literal's array length selects the overload: "" has only its terminator, a four-character
// code has five elements.
constexpr uint32_t MacTypeCode(const char (&)[1]) { return 0; }

} // namespace

void FillRegistry(TRegistry &r) {
#define ZRV_EXTENSIONS(...)                                                                                            \
    std::vector<const char *> { __VA_ARGS__ }
// The parameter named extensions arrives in its own parentheses, so its commas do not split the
// macro arguments. Placed after ZRV_EXTENSIONS, those parentheses become the call that builds the
// vector. Weight, category and displayName are dropped here.
#define ZRV_FILE_TYPE(type, id, description, shortName, extensions, macTypeCode, weight, category, displayName)        \
    r.AddFileType(type, MakeTypeId(id), description, shortName, ZRV_EXTENSIONS extensions, MacTypeCode(macTypeCode),   \
                  false);
#include "shared/base/FileTypes.def"
#undef ZRV_EXTENSIONS
}

const TRegistry &GetRegistry() {
    static TRegistry sRegistry;
    // Separate from the static's own guard: a fill that throws leaves the flag unset, so the next
    // call fills again.
    static std::once_flag sFilled;
    // Threads that arrive during the fill wait here until it ends, so none of them sees a
    // half-filled map.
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
    // For "kits/a.wav" the separator is at 4 and the name is "a.wav"; a path without a separator
    // is its own name.
    const size_t separator = path.rfind(u'/');
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

// Apart from the constant ".", the name is a view into the caller's text, so the returned
// extension must not outlive that text. For "a.tar.gz" it is ".gz", and for "a." it is the single
// dot.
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
    // The map's keys went through the same lower-casing with their dot included, so ".WAV" and
    // ".wav" meet at one key.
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
    // A path of unknown type gives 0, which is tested as bit 0 of the mask. A mask from All() has
    // that bit set and so accepts such paths too.
    return [mask](std::u16string_view path) { return mask.Contains(FileTypeFromPathAllTypes(path)); };
}

} // namespace AFileTypes
