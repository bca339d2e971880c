/*
 * Records edits to metadata as a list of changes, derives such a list from two states, applies it
 * and prints it. The list is kept sorted with deletions before additions, and applying it simply
 * follows that order, so an addition wins over a deletion of the same value whichever was
 * requested first. The recording methods also keep the list short: a new wide deletion removes the
 * narrower ones it covers, and a narrow one is not recorded when a wider one is already there.
 * Empty variants in the list are met with an exception.
 */
#include "library/metadata_changes.h"

#include "shared/string/assert.h"

#include <algorithm>
#include <ostream>
#include <type_traits>
#include <utility>

namespace zorvant::oxil_library {
namespace {

// The kinds as the sort ranks them: the wider deletions first, additions last.
int rankOf(const MetadataChange &change) {
    // The ranks carry the meaning of a change set: if an addition ranked before DeleteAll,
    // applying the list would wipe out the value just added. The last branch takes whatever is not
    // named above it, so a new kind of change needs a branch of its own here.
    return estd::visit(
        [](const auto &kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, DeleteAll>) {
                return 0;
            } else if constexpr (std::is_same_v<Kind, DeleteAllTransientKeys>) {
                return 1;
            } else if constexpr (std::is_same_v<Kind, DeleteAllForKey>) {
                return 2;
            } else if constexpr (std::is_same_v<Kind, DeleteValuesFromKey>) {
                return 3;
            } else {
                return 4;
            }
        },
        change);
}

// A walk over a change set meets an empty change as the failure it is.
const MetadataChange &checked(const MetadataChange &change) {
    // Without this test an empty change would match none of the kinds asked for, and deleteValue
    // would take it for a DeleteAllTransientKeys in its last branch.
    if (change.empty()) {
        throw estd::bad_variant_access();
    }
    return change;
}

bool valuesLess(const MetadataValues &left, const MetadataValues &right) {
    if (left.empty() || right.empty()) {
        throw estd::bad_variant_access();
    }
    // Integers sort before texts. Within one type the sets compare element by element, so {1, 9}
    // comes before {2}.
    if (left.index() != right.index()) {
        return left.index() < right.index();
    }
    if (const auto *leftInts = estd::get_if<MetadataIntValues>(&left)) {
        return *leftInts < estd::get<MetadataIntValues>(right);
    }
    return estd::get<MetadataStringValues>(left) < estd::get<MetadataStringValues>(right);
}

bool changeLess(const MetadataChange &left, const MetadataChange &right) {
    const int leftRank = rankOf(left);
    const int rightRank = rankOf(right);
    if (leftRank != rightRank) {
        return leftRank < rightRank;
    }
    // Equal ranks mean equal kinds, so reading the right side as the same kind as the left cannot
    // fail from here on.
    if (const auto *add = estd::get_if<AddValuesToKey>(&left)) {
        const auto &other = estd::get<AddValuesToKey>(right);
        return add->mKey != other.mKey ? add->mKey < other.mKey : valuesLess(add->mValues, other.mValues);
    }
    if (const auto *del = estd::get_if<DeleteValuesFromKey>(&left)) {
        const auto &other = estd::get<DeleteValuesFromKey>(right);
        return del->mKey != other.mKey ? del->mKey < other.mKey : valuesLess(del->mValues, other.mValues);
    }
    if (const auto *forKey = estd::get_if<DeleteAllForKey>(&left)) {
        return forKey->mKey < estd::get<DeleteAllForKey>(right).mKey;
    }
    // Two DeleteAll or two DeleteAllTransientKeys have no content to compare. Neither comes before
    // the other, as std::sort requires of equal elements.
    return false;
}

// A key missing from the registry counts as transient too, so deletions for unknown keys are
// covered by DeleteAllTransientKeys.
bool isTransient(MetadataKeyId key) { return metadataKeyRegistry().findById(key).mTransient; }

// This and the two templates below let generic code use one name for both value types; a type
// other than int64_t takes the text route.
template <class T> void addValueToMetadata(Metadata &metadata, MetadataKeyId key, const T &value) {
    if constexpr (std::is_same_v<T, int64_t>) {
        metadata.addIntValue(key, value);
    } else {
        metadata.addStringValue(key, value);
    }
}

template <class T> void setValueOfMetadata(Metadata &metadata, MetadataKeyId key, const T &value) {
    if constexpr (std::is_same_v<T, int64_t>) {
        metadata.setIntValue(key, value);
    } else {
        metadata.setStringValue(key, value);
    }
}

template <class T> void removeValueFromMetadata(Metadata &metadata, MetadataKeyId key, const T &value) {
    if constexpr (std::is_same_v<T, int64_t>) {
        metadata.removeIntValue(key, value);
    } else {
        metadata.removeStringValue(key, value);
    }
}

} // namespace

// The version and file type are copied, so the source keeps them; only its list is emptied. On
// self-assignment those copies change nothing, and the test keeps the list from being cleared.
MetadataChanges &MetadataChanges::operator=(MetadataChanges &&other) noexcept {
    mMdVersion = other.mMdVersion;
    mFileType = other.mFileType;
    if (this != &other) {
        mChanges = std::move(other.mChanges);
        other.mChanges.clear();
    }
    return *this;
}

void MetadataChanges::insertAndSort(MetadataChange change) {
    // The place of insertion does not matter, because the sort that follows decides the final one.
    mChanges.insert(mChanges.begin(), std::move(change));
    sortMetadataChanges(mChanges);
}

// Single-value deletions for the key become pointless and are dropped, while the same walk finds
// out whether a recorded change already covers the key. With "delete 3" and "delete 5" recorded
// for a key, one "delete all for" that key remains. Additions to the key stay, as they apply
// afterwards.
MetadataChanges &MetadataChanges::deleteAllFor(MetadataKeyId key) {
    const bool transient = isTransient(key);
    bool covered = false;
    std::erase_if(mChanges, [&](const MetadataChange &change) {
        checked(change);
        if (const auto *del = estd::get_if<DeleteValuesFromKey>(&change)) {
            return del->mKey == key;
        }
        if (const auto *forKey = estd::get_if<DeleteAllForKey>(&change)) {
            covered = covered || forKey->mKey == key;
        } else if (estd::holds_alternative<DeleteAll>(change)) {
            covered = true;
        } else if (estd::holds_alternative<DeleteAllTransientKeys>(change)) {
            covered = covered || transient;
        }
        return false;
    });
    if (!covered) {
        insertAndSort(DeleteAllForKey{key});
    }
    return *this;
}

// Keeps additions and an existing DeleteAll and drops all other changes. The flag is cleared when
// a DeleteAll is found, which tells the caller not to record a second one.
void MetadataChanges::removeSupersededByDeleteAll(bool &record) {
    std::erase_if(mChanges, [&](const MetadataChange &change) {
        checked(change);
        if (estd::holds_alternative<DeleteAll>(change)) {
            record = false;
            return false;
        }
        return !estd::holds_alternative<AddValuesToKey>(change);
    });
}

// Drops the deletions that concern transient keys and keeps those for other keys, along with a
// DeleteAll and the additions. The flag is cleared when the change is already recorded.
void MetadataChanges::removeSupersededByDeleteAllTransientKeys(bool &record) {
    std::erase_if(mChanges, [&](const MetadataChange &change) {
        checked(change);
        if (estd::holds_alternative<DeleteAllTransientKeys>(change)) {
            record = false;
            return false;
        }
        if (const auto *forKey = estd::get_if<DeleteAllForKey>(&change)) {
            return isTransient(forKey->mKey);
        }
        if (const auto *del = estd::get_if<DeleteValuesFromKey>(&change)) {
            return isTransient(del->mKey);
        }
        return false;
    });
}

MetadataChanges &MetadataChanges::deleteAllTransientKeys() {
    bool record = true;
    removeSupersededByDeleteAllTransientKeys(record);
    if (record) {
        // Recorded after the clean-up, so that the walk does not find the new change and take it
        // for an older one.
        insertAndSort(DeleteAllTransientKeys{});
    }
    return *this;
}

MetadataChanges &MetadataChanges::deleteAll() {
    bool record = true;
    removeSupersededByDeleteAll(record);
    if (record) {
        insertAndSort(DeleteAll{});
    }
    return *this;
}

// Values for the same key gather in one AddValuesToKey: adding 3 and then 7 gives a single change
// with {3, 7}. Adding a value whose deletion is recorded leaves that deletion in place, and the
// later rank of additions makes the value present in the end.
template <class T> MetadataChanges &MetadataChanges::addValue(MetadataKeyId key, T value) {
    for (MetadataChange &change : mChanges) {
        checked(change);
        auto *pChange = estd::get_if<AddValuesToKey>(&change);
        if (pChange == nullptr || pChange->mKey != key) {
            continue;
        }
        ZRV_ASSERT(estd::holds_alternative<std::set<T>>(pChange->mValues));
        // No new sort is needed after the merge: with one addition per key, the key alone decides
        // the order among additions.
        estd::get<std::set<T>>(pChange->mValues).insert(std::move(value));
        return *this;
    }
    mChanges.push_back(AddValuesToKey{key, MetadataValues(std::set<T>{std::move(value)})});
    sortMetadataChanges(mChanges);
    return *this;
}

// Records nothing when the outcome is already settled: the value is due to be added, which wins
// over a deletion, or a recorded deletion covers it. So adding 5 and then deleting 5 leaves just
// the addition.
template <class T> MetadataChanges &MetadataChanges::deleteValue(MetadataKeyId key, const T &value) {
    for (const MetadataChange &change : mChanges) {
        checked(change);
        if (const auto *add = estd::get_if<AddValuesToKey>(&change)) {
            // An addition of the other value type for this key gives null here and does not stop
            // the deletion from being recorded.
            const auto *values = estd::get_if<std::set<T>>(&add->mValues);
            if (add->mKey == key && values != nullptr && values->contains(value)) {
                return *this;
            }
        } else if (const auto *forKey = estd::get_if<DeleteAllForKey>(&change)) {
            if (forKey->mKey == key) {
                return *this;
            }
        } else if (const auto *del = estd::get_if<DeleteValuesFromKey>(&change)) {
            // A deletion of the other value type for the same key throws here, before anything changed.
            if (del->mKey == key && estd::get<std::set<T>>(del->mValues).contains(value)) {
                return *this;
            }
        } else if (estd::holds_alternative<DeleteAll>(change)) {
            return *this;
        } else if (isTransient(key)) {
            return *this; // DeleteAllTransientKeys
        }
    }
    // Unlike additions, deletions are not merged: deleting 5 and then 3 from a key gives two
    // changes, sorted as {3} and {5}.
    insertAndSort(DeleteValuesFromKey{key, MetadataValues(std::set<T>{value})});
    return *this;
}

MetadataChanges &MetadataChanges::addIntValue(MetadataKeyId key, int64_t value) { return addValue(key, value); }

MetadataChanges &MetadataChanges::addStringValue(MetadataKeyId key, std::string value) {
    return addValue(key, std::move(value));
}

MetadataChanges &MetadataChanges::deleteIntValue(MetadataKeyId key, int64_t value) { return deleteValue(key, value); }

MetadataChanges &MetadataChanges::deleteStringValue(MetadataKeyId key, const std::string &value) {
    return deleteValue(key, value);
}

// Walks both sorted sets side by side and records the differences. From {1, 2} to {2, 3}, 1 is
// smaller than 2 and is deleted, the equal 2s are skipped, and the 3 left over in the new set is
// added.
template <class T>
MetadataChanges &MetadataChanges::diffValues(MetadataKeyId key, const std::set<T> &oldValues,
                                             const std::set<T> &newValues) {
    // One change for the whole key replaces a deletion per value. It is recorded even if the old
    // set was empty as well.
    if (newValues.empty()) {
        return deleteAllFor(key);
    }
    auto iOld = oldValues.begin();
    auto iNew = newValues.begin();
    while (iOld != oldValues.end() && iNew != newValues.end()) {
        if (*iOld < *iNew) {
            // The element is handed over by reference and the iterator moves on before the call,
            // which is fine because the old set itself is not changed.
            deleteValue(key, *iOld++);
        } else if (*iNew < *iOld) {
            addValue(key, *iNew++);
        } else {
            ++iOld;
            ++iNew;
        }
    }
    // At most one of the two loops below has work to do, since the walk above stops when either
    // set is used up.
    for (; iOld != oldValues.end(); ++iOld) {
        deleteValue(key, *iOld);
    }
    for (; iNew != newValues.end(); ++iNew) {
        addValue(key, *iNew);
    }
    return *this;
}

MetadataChanges &MetadataChanges::diffIntValues(MetadataKeyId key, const MetadataIntValues &oldValues,
                                                const MetadataIntValues &newValues) {
    return diffValues(key, oldValues, newValues);
}

MetadataChanges &MetadataChanges::diffStringValues(MetadataKeyId key, const MetadataStringValues &oldValues,
                                                   const MetadataStringValues &newValues) {
    return diffValues(key, oldValues, newValues);
}

// Must run after a list is put together by other means than the recording methods, because the
// changes take effect in list order.
void sortMetadataChanges(std::vector<MetadataChange> &changes) {
    std::sort(changes.begin(), changes.end(), changeLess);
}

void applyValueAddition(Metadata &metadata, const AddValuesToKey &addChange) {
    const MetadataKey &key = metadataKeyRegistry().findById(addChange.mKey);
    // The key must be registered and its type must match the values; the registry also decides
    // below whether values are collected or replaced.
    ZRV_ASSERT(key);
    ZRV_ASSERT(key.mType == metadataValueType(addChange.mValues));
    estd::visit(
        [&](const auto &values) {
            if (key.mMultiValued) {
                for (const auto &value : values) {
                    addValueToMetadata(metadata, addChange.mKey, value);
                }
            } else if (!values.empty()) {
                // A single-valued key keeps one value, the greatest of the set: {3, 7} stores 7
                // and replaces what was there. An empty set leaves the old value alone.
                setValueOfMetadata(metadata, addChange.mKey, *values.rbegin());
            }
        },
        addChange.mValues);
}

void applyValueDeletion(Metadata &metadata, const DeleteValuesFromKey &valChange) {
    const MetadataKey &key = metadataKeyRegistry().findById(valChange.mKey);
    ZRV_ASSERT(key);
    ZRV_ASSERT(key.mType == metadataValueType(valChange.mValues));
    estd::visit(
        [&](const auto &values) {
            // Values the key does not have are passed over, and the key's entry disappears with
            // its last value.
            for (const auto &value : values) {
                removeValueFromMetadata(metadata, valChange.mKey, value);
            }
        },
        valChange.mValues);
}

// Works on its own copy, so the caller's metadata stays as it was unless it was moved in. The
// version and file type are overwritten only if the change set carries them.
Metadata applyMetadataChanges(Metadata metadata, const MetadataChanges &changes) {
    if (changes.mMdVersion) {
        metadata.mMdVersion = *changes.mMdVersion;
    }
    if (changes.mFileType) {
        metadata.mFileType = *changes.mFileType;
    }
    for (const MetadataChange &change : changes.mChanges) {
        estd::visit(
            [&metadata](const auto &kind) {
                using Kind = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<Kind, AddValuesToKey>) {
                    applyValueAddition(metadata, kind);
                } else if constexpr (std::is_same_v<Kind, DeleteAllForKey>) {
                    metadata.mValues.erase(kind.mKey);
                } else if constexpr (std::is_same_v<Kind, DeleteValuesFromKey>) {
                    applyValueDeletion(metadata, kind);
                } else if constexpr (std::is_same_v<Kind, DeleteAll>) {
                    metadata.mValues.clear();
                } else {
                    metadata.removeTransientKeys();
                }
            },
            change);
    }
    return metadata;
}

// The new state comes first and the old one second; swapping them would yield the changes that
// lead back.
MetadataChanges diffMetadata(const Metadata &newMetadata, const Metadata &oldMetadata) {
    MetadataChanges changes;
    if (newMetadata.mMdVersion != oldMetadata.mMdVersion) {
        changes.mMdVersion = newMetadata.mMdVersion;
    }
    // Losing the file type is not recorded: a reader that cannot tell the type keeps the stored one.
    if (newMetadata.mFileType != oldMetadata.mFileType && newMetadata.mFileType != kNoFileType) {
        changes.mFileType = newMetadata.mFileType;
    }
    for (const auto &[key, oldValues] : oldMetadata.mValues) {
        // Asking the map, not the value set, tells a missing key from one that is present, so a
        // key that is gone becomes one deletion.
        if (!newMetadata.mValues.contains(key)) {
            changes.deleteAllFor(key);
        } else if (const auto *oldInts = estd::get_if<MetadataIntValues>(&oldValues)) {
            changes.diffIntValues(key, *oldInts, newMetadata.intValues(key));
        } else {
            changes.diffStringValues(key, estd::get<MetadataStringValues>(oldValues), newMetadata.stringValues(key));
        }
    }
    for (const auto &[key, newValues] : newMetadata.mValues) {
        // Keys in both states were compared by the loop above; what remains is new, and its values
        // are recorded one at a time and gathered into one addition per key.
        if (oldMetadata.mValues.contains(key)) {
            continue;
        }
        estd::visit(
            [&changes, key = key](const auto &values) {
                for (const auto &value : values) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int64_t>) {
                        changes.addIntValue(key, value);
                    } else {
                        changes.addStringValue(key, value);
                    }
                }
            },
            newValues);
    }
    return changes;
}

// The value sets print in the style of the metadata itself, so one text reads "add 'Bass' to " and
// two read "add ['Bass', 'Lead'] to ", followed by the key's id.
std::ostream &operator<<(std::ostream &stream, const MetadataChange &change) {
    estd::visit(
        [&stream](const auto &kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, AddValuesToKey>) {
                stream << "add " << kind.mValues << " to ";
                printKeyIdHex(stream, kind.mKey);
            } else if constexpr (std::is_same_v<Kind, DeleteAllForKey>) {
                stream << "delete all for ";
                printKeyIdHex(stream, kind.mKey);
            } else if constexpr (std::is_same_v<Kind, DeleteValuesFromKey>) {
                stream << "delete " << kind.mValues << " from ";
                printKeyIdHex(stream, kind.mKey);
            } else if constexpr (std::is_same_v<Kind, DeleteAll>) {
                stream << "delete all";
            } else {
                stream << "delete all transient keys";
            }
        },
        change);
    return stream;
}

// The separator goes before each change, the first included, so a line break starts a fresh line
// for each one. The version and file type are not printed, and an empty list writes nothing.
void printMetadataChanges(std::ostream &stream, const MetadataChanges &changes, std::string_view separator) {
    for (const MetadataChange &change : changes.mChanges) {
        stream << separator << change;
    }
}

// Translates a request into the recording methods, so it is subject to the same covering rules as
// other deletions: a text already due to be added to the key is not recorded as deleted.
void addDeletionRequest(MetadataChanges &changes, const MetadataDeletionRequest &request) {
    estd::visit(
        [&changes](const auto &kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, DeleteAllValuesRequest>) {
                changes.deleteAllFor(kind.mKey);
            } else {
                for (const TString &value : kind.mValues) {
                    // Empty texts are skipped, so a request that holds nothing else leaves the
                    // change set as it was.
                    if (!value.IsEmpty()) {
                        changes.deleteStringValue(kind.mKey, value.ToStdString());
                    }
                }
            }
        },
        request);
}

} // namespace zorvant::oxil_library
