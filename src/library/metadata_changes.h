#pragma once
// Metadata change sets. A metadata reader does not write values: it returns a change set, the library
// applies it to the entry's stored metadata, and stores only the difference between the old and the
// new metadata (diffMetadata). A change set is kept sorted so that applying it performs every
// deletion before any addition: it reads "first remove these, then add those".

#include "library/metadata.h"
#include "shared/base/TString.h"
#include "shared/base/variant.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorvant::oxil_library {

struct AddValuesToKey {
    MetadataKeyId mKey = kPlaceholderKeyId;
    MetadataValues mValues;
    bool operator==(const AddValuesToKey &) const = default;
};

struct DeleteAllForKey {
    MetadataKeyId mKey = kPlaceholderKeyId;
    bool operator==(const DeleteAllForKey &) const = default;
};

struct DeleteValuesFromKey {
    MetadataKeyId mKey = kPlaceholderKeyId;
    MetadataValues mValues;
    bool operator==(const DeleteValuesFromKey &) const = default;
};

struct DeleteAll {
    bool operator==(const DeleteAll &) const = default;
};

struct DeleteAllTransientKeys {
    bool operator==(const DeleteAllTransientKeys &) const = default;
};

// The alternative indexes 0 to 4 are the kinds' identity; the sort order ranks them differently.
using MetadataChange =
    estd::variant<AddValuesToKey, DeleteAllForKey, DeleteValuesFromKey, DeleteAll, DeleteAllTransientKeys>;

class MetadataChanges {
public:
    MetadataChanges() = default;
    MetadataChanges(const MetadataChanges &) = default;
    MetadataChanges(MetadataChanges &&) = default;
    MetadataChanges &operator=(const MetadataChanges &) = default;
    // Takes the scalars and the change vector, leaving the source's vector empty.
    MetadataChanges &operator=(MetadataChanges &&other) noexcept;

    // The wide deletions first drop the changes they make pointless, and are not recorded when an
    // existing change already does their work. Pending additions survive all of them.
    MetadataChanges &deleteAllFor(MetadataKeyId key);
    MetadataChanges &deleteAllTransientKeys();
    MetadataChanges &deleteAll();

    // Merges into the key's addition, or records a new one. An addition of the other value type for
    // the key is a programming error and ends the process.
    MetadataChanges &addIntValue(MetadataKeyId key, int64_t value);
    MetadataChanges &addStringValue(MetadataKeyId key, std::string value);
    // Records one value's deletion unless an existing change already covers it. Deletions are not
    // merged: each is its own single-value change.
    MetadataChanges &deleteIntValue(MetadataKeyId key, int64_t value);
    MetadataChanges &deleteStringValue(MetadataKeyId key, const std::string &value);

    // Records what turns the old set of the key into the new one; an empty new set removes the key.
    MetadataChanges &diffIntValues(MetadataKeyId key, const MetadataIntValues &oldValues,
                                   const MetadataIntValues &newValues);
    MetadataChanges &diffStringValues(MetadataKeyId key, const MetadataStringValues &oldValues,
                                      const MetadataStringValues &newValues);

    // Remove what a new DeleteAll / DeleteAllTransientKeys makes pointless; clear `record` when an
    // existing change already does its work.
    void removeSupersededByDeleteAll(bool &record);
    void removeSupersededByDeleteAllTransientKeys(bool &record);

    bool empty() const { return !mMdVersion && !mFileType && mChanges.empty(); }
    bool operator==(const MetadataChanges &) const = default;

    std::optional<int32_t> mMdVersion;
    std::optional<uint32_t> mFileType; // kNoFileType clears the entry's type
    std::vector<MetadataChange> mChanges;

private:
    template <class T> MetadataChanges &addValue(MetadataKeyId key, T value);
    template <class T> MetadataChanges &deleteValue(MetadataKeyId key, const T &value);
    template <class T>
    MetadataChanges &diffValues(MetadataKeyId key, const std::set<T> &oldValues, const std::set<T> &newValues);
    void insertAndSort(MetadataChange change);
};

// By kind (delete all, delete all transient keys, delete all for, delete values, add values), then
// by key id, then by values (integer sets first, then lexicographically). Not stable.
void sortMetadataChanges(std::vector<MetadataChange> &changes);

// The metadata after the changes, applied in vector order.
Metadata applyMetadataChanges(Metadata metadata, const MetadataChanges &changes);
// The change set that turns old into new; empty when they are equal.
MetadataChanges diffMetadata(const Metadata &newMetadata, const Metadata &oldMetadata);

// A key that takes several values gets each added; any other is set to the greatest value.
void applyValueAddition(Metadata &metadata, const AddValuesToKey &addChange);
void applyValueDeletion(Metadata &metadata, const DeleteValuesFromKey &valChange);

// "add 'a' to 0x4b657977 (Keyw)", "delete all", ...
std::ostream &operator<<(std::ostream &stream, const MetadataChange &change);
// Each change written after `separator`.
void printMetadataChanges(std::ostream &stream, const MetadataChanges &changes, std::string_view separator);

// Deletion requests of the framework's callers, which hold texts as TString.
struct DeleteAllValuesRequest {
    MetadataKeyId mKey = kPlaceholderKeyId;
};
struct DeleteStringValuesRequest {
    MetadataKeyId mKey = kPlaceholderKeyId;
    std::set<TString> mValues;
};
using MetadataDeletionRequest = estd::variant<DeleteAllValuesRequest, DeleteStringValuesRequest>;

// Records the request in the change set; empty texts are skipped.
void addDeletionRequest(MetadataChanges &changes, const MetadataDeletionRequest &request);

} // namespace zorvant::oxil_library
