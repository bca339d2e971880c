#pragma once
// The metadata key registry: the one process-wide table of the keys under which the library stores
// metadata values. The key ids are written into the library database's metadata table and the names
// are what SQL passes to metadatakeyid() and its siblings, so both are part of the stored format.

#include "shared/base/AFileTypes.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorvant::oxil_library {

// A four-character code, the first character in the most significant byte.
using MetadataKeyId = uint32_t;

constexpr MetadataKeyId keyId(const char (&code)[5]) { return AFileTypes::MakeTypeId(code); }

// '----': the id of the placeholder key, which every lookup that finds nothing yields.
constexpr MetadataKeyId kPlaceholderKeyId = keyId("----");

// The alternative index of a key's values (see MetadataValues).
enum MetadataValueType : int32_t {
    kIntValueType = 0,    // 64-bit signed integers
    kStringValueType = 1, // UTF-8 texts
};

struct MetadataKey {
    std::string mName;
    MetadataKeyId mId = kPlaceholderKeyId;
    int32_t mType = kStringValueType;
    // An addition inserts each added value; otherwise it replaces the set by one value.
    bool mMultiValued = false;
    // Derived from the file itself, so a re-read of the file replaces it; user-set values are not.
    bool mTransient = true;

    // False for the placeholder key, so that callers can tell a known key from a miss.
    explicit operator bool() const { return mId != kPlaceholderKeyId; }
};

class MetadataKeyRegistry {
public:
    // The built-in table.
    MetadataKeyRegistry();
    // A table of the caller's, for an override; the first entry of a repeated id or name wins.
    explicit MetadataKeyRegistry(std::vector<MetadataKey> keys);

    const MetadataKey &findById(MetadataKeyId id) const;
    // Exact, case-sensitive.
    const MetadataKey &findByName(const std::string &name) const;

    const MetadataKey &placeholderKey() const { return mPlaceholder; }
    const std::vector<MetadataKey> &keys() const { return mKeys; }

private:
    void index();

    MetadataKey mPlaceholder;
    std::vector<MetadataKey> mKeys;
    std::unordered_map<MetadataKeyId, size_t> mIndexById;
    std::unordered_map<std::string, size_t> mIndexByName;
};

// The override when one is installed, else the built-in registry (built on first call).
const MetadataKeyRegistry &metadataKeyRegistry();
// Installing and resetting are start-up and test operations: no lookup may run at the same time.
void setMetadataKeyRegistryOverride(std::unique_ptr<MetadataKeyRegistry> registry);
void resetMetadataKeyRegistryOverride();

// "0x" and eight lower-case hexadecimal digits, then the four characters between " (" and ")",
// a byte outside 0x20..0x7F shown as a space: 'Keyw' gives "0x4b657977 (Keyw)".
void printKeyIdHex(std::ostream &stream, MetadataKeyId id);

} // namespace zorvant::oxil_library
