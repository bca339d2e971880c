/*
 * Keeps named switches in a fixed array and finds them through an index of pointers sorted by
 * name. A switch's number is its place in the array and stays the same, while its place in the
 * index moves as names are added. Enabling by name first finds or adds the entry, then turns it on
 * by number.
 */
#include "diagnostics/trace_switches.h"

#include <cstring>

namespace {

// Byte order as unsigned characters, over at most the kept length of a name.
int CompareNames(const char *a, const char *b) { return std::strncmp(a, b, TTraceSwitchTable::kMaxNameLength); }

} // namespace

TTraceSwitchTable::TTraceSwitchTable() noexcept {
    std::memset(mEntries, 0, sizeof mEntries);
    for (TTraceSwitchEntry &entry : mEntries) {
        // Zero would be a valid number, so clearing the memory alone does not mark an entry as
        // free.
        entry.mNumber = kFreeEntry;
    }
    std::memset(mIndex, 0, sizeof mIndex);
}

std::int32_t TTraceSwitchTable::FindOrAdd(const char *name) {
    std::lock_guard<std::mutex> lock(mMutex);
    const std::int32_t count = mCount.load();
    // Finds the first index position whose name is not less than the given one. That is either the
    // match or the place to insert: with "a" and "c" kept, "b" gives 1.
    std::int32_t low = 0;
    std::int32_t high = count;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (CompareNames(mIndex[middle]->mName, name) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < count && CompareNames(mIndex[low]->mName, name) == 0) {
        return mIndex[low]->mNumber;
    }
    // The table is fixed in size; a switch that does not fit is simply not kept.
    if (count >= kCapacity) {
        return -1;
    }
    TTraceSwitchEntry &entry = mEntries[count];
    std::strncpy(entry.mName, name, kMaxNameLength);
    entry.mName[kMaxNameLength] = '\0';
    entry.mEnabled = 0;
    entry.mState2 = 0;
    entry.mState3 = 0;
    entry.mNumber = count;
    // Pointers move up from the end, so none is overwritten before it is copied. The entries
    // themselves stay put, which keeps numbers and references valid.
    for (std::int32_t i = count; i > low; --i) {
        mIndex[i] = mIndex[i - 1];
    }
    mIndex[low] = &entry;
    // Raised last, so a number below Count() belongs to an entry that is already filled in.
    mCount.fetch_add(1);
    return count;
}

TTraceSwitchTable &STraceSwitchTable() {
    static TTraceSwitchTable table;
    return table;
}

void SEnableTraceSwitchAt(TTraceSwitchTable &table, std::int32_t number) {
    // Also catches the -1 that FindOrAdd returns for a full table.
    if (number < 0 || number >= table.Count()) {
        return;
    }
    TTraceSwitchEntry &entry = table.Entry(number);
    const bool wasOn = entry.mEnabled != 0;
    entry.mEnabled = 1;
    entry.mState3 = 0;
    // The listener hears of the change from off to on, not of repeated enabling; mState3 is reset
    // either way.
    if (!wasOn && table.Listener() != nullptr) {
        table.Listener()->SwitchChanged(entry, true);
    }
}

void SEnableTraceSwitch(const char *name) {
    TTraceSwitchTable &table = STraceSwitchTable();
    SEnableTraceSwitchAt(table, table.FindOrAdd(name));
}
