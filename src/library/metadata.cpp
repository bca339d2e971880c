/*
 * Holds the values of a library entry as a map from key to a set of integers or texts, and reads,
 * changes and prints them. The typed methods are thin wrappers over templates that do the same
 * work for both value types. Writers insist that an existing entry holds their own type, while
 * readers fall back to a shared empty set. Removal drops an entry once its set is empty, which
 * keeps absent keys and emptied keys equal when two objects are compared.
 */
#include "library/metadata.h"

#include "shared/string/assert.h"

#include <ostream>
#include <utility>

namespace zorvant::oxil_library {
namespace {

template <class T> const std::set<T> &emptySet() {
    // One shared empty set per value type, so that reads of a missing key can return a reference.
    static const std::set<T> empty;
    return empty;
}

template <class T> void addValue(Metadata::ValueMap &values, MetadataKeyId key, T value) {
    // One search serves both outcomes: it finds the key's entry, or else the place before which a
    // new one belongs, which is then passed on as the insertion hint.
    const auto iKey = values.lower_bound(key);
    if (iKey == values.end() || iKey->first != key) {
        values.emplace_hint(iKey, key, MetadataValues(std::set<T>{std::move(value)}));
        return;
    }
    ZRV_ASSERT(estd::holds_alternative<std::set<T>>(iKey->second));
    estd::get<std::set<T>>(iKey->second).insert(std::move(value));
}

template <class T> void setValue(Metadata::ValueMap &values, MetadataKeyId key, T value) {
    const auto iKey = values.lower_bound(key);
    if (iKey == values.end() || iKey->first != key) {
        values.emplace_hint(iKey, key, MetadataValues(std::set<T>{std::move(value)}));
        return;
    }
    ZRV_ASSERT(estd::holds_alternative<std::set<T>>(iKey->second));
    auto &set = estd::get<std::set<T>>(iKey->second);
    // The whole set gives way to the one value, so setting 5 on {3, 7} leaves {5}.
    set.clear();
    set.insert(std::move(value));
}

template <class T> void removeValue(Metadata::ValueMap &values, MetadataKeyId key, const T &value) {
    const auto iKey = values.find(key);
    if (iKey == values.end()) {
        return;
    }
    ZRV_ASSERT(estd::holds_alternative<std::set<T>>(iKey->second));
    auto &set = estd::get<std::set<T>>(iKey->second);
    set.erase(value);
    // An empty set left behind would make the metadata differ from one that never had the key,
    // since equality compares the maps entry by entry.
    if (set.empty()) {
        values.erase(iKey);
    }
}

// The reference points into the map when the key is found, so it must not be used after that entry
// is removed.
template <class T> const std::set<T> &valuesOf(const Metadata::ValueMap &values, MetadataKeyId key) {
    const auto iKey = values.find(key);
    if (iKey == values.end()) {
        return emptySet<T>();
    }
    const auto *set = estd::get_if<std::set<T>>(&iKey->second);
    return set ? *set : emptySet<T>();
}

// Going through std::to_string keeps the number decimal even if the stream was switched to another
// base.
void printValue(std::ostream &stream, int64_t value) { stream << std::to_string(value); }
void printValue(std::ostream &stream, const std::string &value) { stream << '\'' << value << '\''; }

template <class T> void printSet(std::ostream &stream, const std::set<T> &set) {
    if (set.size() == 1) {
        printValue(stream, *set.begin());
        return;
    }
    stream << '[';
    // The separator is empty for the first value only, so {1, 2} prints as "[1, 2]" and an empty
    // set as "[]".
    const char *separator = "";
    for (const T &value : set) {
        stream << separator;
        printValue(stream, value);
        separator = ", ";
    }
    stream << ']';
}

} // namespace

MetadataValueType metadataValueType(const MetadataValues &values) {
    return estd::visit(
        [](const auto &set) {
            using Set = std::decay_t<decltype(set)>;
            return std::is_same_v<Set, MetadataIntValues> ? kIntValueType : kStringValueType;
        },
        values);
}

std::ostream &operator<<(std::ostream &stream, const MetadataValues &values) {
    estd::visit([&stream](const auto &set) { printSet(stream, set); }, values);
    return stream;
}

Metadata &Metadata::addIntValue(MetadataKeyId key, int64_t value) {
    addValue(mValues, key, value);
    return *this;
}

Metadata &Metadata::addStringValue(MetadataKeyId key, std::string value) {
    addValue(mValues, key, std::move(value));
    return *this;
}

Metadata &Metadata::setIntValue(MetadataKeyId key, int64_t value) {
    setValue(mValues, key, value);
    return *this;
}

Metadata &Metadata::setStringValue(MetadataKeyId key, std::string value) {
    setValue(mValues, key, std::move(value));
    return *this;
}

Metadata &Metadata::removeIntValue(MetadataKeyId key, int64_t value) {
    removeValue(mValues, key, value);
    return *this;
}

Metadata &Metadata::removeStringValue(MetadataKeyId key, const std::string &value) {
    removeValue(mValues, key, value);
    return *this;
}

const MetadataIntValues &Metadata::intValues(MetadataKeyId key) const { return valuesOf<int64_t>(mValues, key); }

const MetadataStringValues &Metadata::stringValues(MetadataKeyId key) const {
    return valuesOf<std::string>(mValues, key);
}

std::string Metadata::stringValue(MetadataKeyId key, std::string defaultValue) const {
    const MetadataStringValues &values = stringValues(key);
    // The default is moved from only when the key has no text; otherwise the result is a copy of
    // the first element and the set stays untouched.
    return values.empty() ? std::move(defaultValue) : *values.begin();
}

bool Metadata::removeTransientKeys() {
    const MetadataKeyRegistry &registry = metadataKeyRegistry();
    const size_t before = mValues.size();
    for (auto iKey = mValues.begin(); iKey != mValues.end();) {
        // Erasing invalidates the iterator, so the walk goes on from the one that erase returns.
        iKey = registry.findById(iKey->first).mTransient ? mValues.erase(iKey) : std::next(iKey);
    }
    return mValues.size() != before;
}

} // namespace zorvant::oxil_library
