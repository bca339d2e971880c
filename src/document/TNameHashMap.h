#pragma once
// The hash map of the document model's names (base types, class names, member names, the class-name
// sets of the version steps). The name hash is TString::Hash: h starts at 0 and becomes (h * 2) XOR u
// for each UTF-16 unit u up to the terminating 0; the bucket is h AND (bucket count - 1). The map
// starts with 8 buckets and doubles them whenever an insertion would raise the load above 1.0.
//
// Entries stay in insertion order, which is the order a walk over the map sees. Inserting may move
// them, so a pointer from Find lasts only until the next insertion.

#include "shared/base/TString.h"

#include <cstdint>
#include <utility>
#include <vector>

template <class V> class TNameHashMap {
public:
    struct TEntry {
        TString mName;
        V mValue;
    };

    static constexpr std::int32_t kInitialBucketCount = 8;

    TNameHashMap() : mBuckets(kInitialBucketCount, kNoEntry) {}

    // Null when the name is not in the map; names compare unit by unit, case-sensitive.
    const V *Find(const TString &name) const {
        const std::int32_t index = IndexOf(name);
        return index == kNoEntry ? nullptr : &mEntries[static_cast<std::size_t>(index)].mValue;
    }
    V *Find(const TString &name) {
        const std::int32_t index = IndexOf(name);
        return index == kNoEntry ? nullptr : &mEntries[static_cast<std::size_t>(index)].mValue;
    }
    bool Contains(const TString &name) const { return IndexOf(name) != kNoEntry; }

    // False, and the map unchanged, when the name is there already.
    bool Insert(TString name, V value) {
        if (IndexOf(name) != kNoEntry)
            return false;
        if (Size() + 1 > BucketCount())
            Rehash(2 * BucketCount());
        const std::uint32_t bucket = BucketOf(name);
        mNext.push_back(mBuckets[bucket]);
        mBuckets[bucket] = Size();
        mEntries.push_back({std::move(name), std::move(value)});
        return true;
    }

    const std::vector<TEntry> &Entries() const noexcept { return mEntries; }
    std::int32_t Size() const noexcept { return static_cast<std::int32_t>(mEntries.size()); }
    std::int32_t BucketCount() const noexcept { return static_cast<std::int32_t>(mBuckets.size()); }
    std::uint32_t BucketOf(const TString &name) const noexcept {
        return name.Hash() & static_cast<std::uint32_t>(BucketCount() - 1);
    }

private:
    static constexpr std::int32_t kNoEntry = -1;

    std::int32_t IndexOf(const TString &name) const {
        for (std::int32_t index = mBuckets[BucketOf(name)]; index != kNoEntry;
             index = mNext[static_cast<std::size_t>(index)])
            if (mEntries[static_cast<std::size_t>(index)].mName == name)
                return index;
        return kNoEntry;
    }

    void Rehash(std::int32_t bucketCount) {
        mBuckets.assign(static_cast<std::size_t>(bucketCount), kNoEntry);
        for (std::int32_t index = 0; index < Size(); ++index) {
            const std::uint32_t bucket = BucketOf(mEntries[static_cast<std::size_t>(index)].mName);
            mNext[static_cast<std::size_t>(index)] = mBuckets[bucket];
            mBuckets[bucket] = index;
        }
    }

    std::vector<TEntry> mEntries;
    // Per entry, the next entry of its bucket.
    std::vector<std::int32_t> mNext;
    // Per bucket, its most recently inserted entry.
    std::vector<std::int32_t> mBuckets;
};
