#pragma once
// The registry of the file types the library knows: each type's enumerator, four-character type id,
// extensions, description and short name, filled from the file-type table (FileTypes.def).
//
// The registry belongs with database access, but the foundation's file-kind sets are made of its type
// numbers and the file utilities classify paths with it, so it sits here, in the lowest layer that every
// user can reach. It works on the UTF-16 text of a path; the filesystem layer forwards its path type to
// these functions (AFileTypes is a namespace so that layer can add overloads beside them).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace AFileTypes {

// Four ASCII characters, the first in the high byte ('wav-' = 0x7761762D). Written through this function
// rather than as multi-character literals, whose value the compiler only defines by convention.
constexpr uint32_t MakeTypeId(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

// Plain enumerator stored as int32: 0 is no type, 1 to 76 the registered types (52 is unassigned).
using TFileType = int32_t;

constexpr TFileType kTextFileType = 22;
constexpr TFileType kCrashLogFileType = 57;

// A set of file types: type n is bit (n mod 64) of word n / 64.
struct TFileTypeMask {
    uint64_t mLow = 0;
    uint64_t mHigh = 0;

    static constexpr TFileTypeMask All() { return {~uint64_t(0), ~uint64_t(0)}; }

    constexpr bool Contains(TFileType type) const {
        if (type < 0 || type > 127)
            return false;
        const uint64_t word = type < 64 ? mLow : mHigh;
        return ((word >> (type % 64)) & 1) != 0;
    }
    constexpr TFileTypeMask operator|(const TFileTypeMask &other) const {
        return {mLow | other.mLow, mHigh | other.mHigh};
    }
    constexpr bool operator==(const TFileTypeMask &) const = default;
};

struct TFileTypeInfo {
    TFileType mFileType = 0;
    uint32_t mTypeId = 0;
    // Classic Mac OS type code and a flag: carried as registered, read by nothing.
    uint32_t mMacTypeCode = 0;
    bool mFlag = false;
    // Lower case, leading dot included; the first is the usual one.
    std::vector<const char *> mExtensions;
    const char *mDescription = "";
    const char *mShortName = "";

    bool IsValid() const { return mTypeId != 0; }
};

constexpr int32_t KFileTypeCount = 76;

class TRegistry {
public:
    TRegistry() = default;
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    TRegistry &AddFileType(TFileType fileType, uint32_t typeId, const char *description, const char *shortName,
                           std::vector<const char *> extensions, uint32_t macTypeCode, bool flag);
    TRegistry &AddFileTypeWithoutExtensions(TFileType fileType, uint32_t typeId, const char *description);

    // Each returns the default record (file type 0, type id 0) when the key is absent.
    const TFileTypeInfo &FindInfo(TFileType fileType) const;
    const TFileTypeInfo &FindInfoByTypeId(uint32_t typeId) const;
    const TFileTypeInfo &FindInfoByExtension(const std::string &extension) const; // lower-cased here

    size_t Size() const { return mFileTypeToInfoMap.size(); }

    // The map nodes own the records; the other maps point into them, and node-based maps keep those
    // pointers valid while later rows are inserted.
    TFileTypeInfo mDefaultInfo;
    std::unordered_map<TFileType, TFileTypeInfo> mFileTypeToInfoMap;
    std::unordered_map<uint32_t, const TFileTypeInfo *> mTypeIdToInfoMap;
    std::unordered_map<std::string, const TFileTypeInfo *> mExtensionToInfoMap;
};

// Built and filled on the first call, from any thread.
const TRegistry &GetRegistry();
void FillRegistry(TRegistry &registry);

const std::vector<const char *> &GetExtensions(TFileType fileType);
const char *GetShortName(TFileType fileType);
uint32_t GetTypeId(TFileType fileType);
TFileType FileTypeFromTypeId(uint32_t typeId);

// The type named by the path's last extension (lower-cased), or 0 when it is unknown or not in the mask.
TFileType FileTypeFromPath(std::u16string_view path, const TFileTypeMask &mask);
TFileType FileTypeFromPathAnyType(std::u16string_view path);
// The same applied to the path's file name only.
TFileType FileTypeFromPathAllTypes(std::u16string_view path);

// A predicate on paths that holds a copy of the mask.
std::function<bool(std::u16string_view)> MakeFileTypeFilter(const TFileTypeMask &mask);

// The last extension of the path's file name, dot included, by the rules of the path type: a path that
// ends in a separator names "." and has none, nor have "." and "..", and a leading dot counts.
std::u16string_view PathExtension(std::u16string_view path);
std::u16string_view PathFileName(std::u16string_view path);

} // namespace AFileTypes
