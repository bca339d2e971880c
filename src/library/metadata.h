#pragma once
// The metadata of one library entry (a file, folder, pack, plug-in or preset): for each key a set of
// values, plus the version of the reader that produced them and the entry's file type. The library
// database reads it from its metadata rows and writes it back; change sets (metadata_changes.h)
// transform it.

#include "library/LibraryTypeIds.h"
#include "library/metadata_keys.h"
#include "shared/base/variant.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>

namespace zorvant::oxil_library {

using MetadataIntValues = std::set<int64_t>;
using MetadataStringValues = std::set<std::string>; // UTF-8, ordered byte-wise

// Alternative 0 integers, 1 texts: the index is the MetadataValueType of the key the values belong to.
using MetadataValues = estd::variant<MetadataIntValues, MetadataStringValues>;

// The alternative index; an empty variant throws estd::bad_variant_access.
MetadataValueType metadataValueType(const MetadataValues &values);

// One value as change-set texts show it: an integer in decimal, a text between single quotes.
// A set of exactly one value is shown as that value, any other as "[" values ", " ... "]".
std::ostream &operator<<(std::ostream &stream, const MetadataValues &values);

// No reader version recorded.
constexpr int32_t kNoMdVersion = -1;
// '----': no file type, the library's KNoFileTypeId.
constexpr uint32_t kNoFileType = KNoFileTypeId;

class Metadata {
public:
    using ValueMap = std::map<MetadataKeyId, MetadataValues>;

    // The writing operations return the metadata itself so that calls can be chained. Finding the
    // key holding the other alternative is a programming error and ends the process.
    Metadata &addIntValue(MetadataKeyId key, int64_t value);
    Metadata &addStringValue(MetadataKeyId key, std::string value);
    Metadata &setIntValue(MetadataKeyId key, int64_t value);
    Metadata &setStringValue(MetadataKeyId key, std::string value);
    // Removing the last value removes the key's entry.
    Metadata &removeIntValue(MetadataKeyId key, int64_t value);
    Metadata &removeStringValue(MetadataKeyId key, const std::string &value);

    // The key's set, or a shared empty one when the key is absent or holds the other alternative.
    const MetadataIntValues &intValues(MetadataKeyId key) const;
    const MetadataStringValues &stringValues(MetadataKeyId key) const;
    // The smallest text of the key, else the default.
    std::string stringValue(MetadataKeyId key, std::string defaultValue) const;

    // Removes the entries whose key the registry calls transient (an unknown key counts as
    // transient); true when one was removed.
    bool removeTransientKeys();

    bool operator==(const Metadata &) const = default;

    ValueMap mValues;
    int32_t mMdVersion = kNoMdVersion;
    uint32_t mFileType = kNoFileType;
};

} // namespace zorvant::oxil_library
