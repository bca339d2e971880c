#pragma once
// Trace switches: named on/off flags, up to 1000, in one process-wide table with a sorted index.
// The debug options switch names on at start-up ("Trace" values with "Trace::", "DebugKeys" values
// as they are); an optional listener hears when a name is first switched on.

#include <atomic>
#include <cstdint>
#include <mutex>

struct TTraceSwitchEntry {
    char mName[128];
    std::uint8_t mEnabled;
    std::uint8_t mState2;
    std::uint8_t mState3;
    std::int32_t mNumber; // the entry's position; kFreeEntry while free
};

class ITraceSwitchListener {
public:
    virtual ~ITraceSwitchListener() = default;
    virtual void SwitchChanged(TTraceSwitchEntry &entry, bool enabled) = 0;
};

class TTraceSwitchTable {
public:
    static constexpr std::int32_t kCapacity = 1000;
    static constexpr std::int32_t kFreeEntry = static_cast<std::int32_t>(0x80000000u);
    static constexpr std::size_t kMaxNameLength = 127;

    TTraceSwitchTable() noexcept;

    // The number of the switch of that name, made when new. A name is kept to 127 bytes, and a longer
    // one finds the entry of its first 127 bytes. -1 when the table is full.
    std::int32_t FindOrAdd(const char *name);
    TTraceSwitchEntry &Entry(std::int32_t number) { return mEntries[number]; }
    std::int32_t Count() const noexcept { return mCount.load(); }
    // The entry at the position of the sorted index.
    const TTraceSwitchEntry &Sorted(std::int32_t position) const { return *mIndex[position]; }

    void SetListener(ITraceSwitchListener *listener) noexcept { mListener = listener; }
    ITraceSwitchListener *Listener() const noexcept { return mListener; }

private:
    std::atomic<std::int32_t> mCount{0};
    TTraceSwitchEntry *mIndex[kCapacity];
    TTraceSwitchEntry mEntries[kCapacity];
    ITraceSwitchListener *mListener = nullptr;
    std::mutex mMutex;
};

TTraceSwitchTable &STraceSwitchTable();
void SEnableTraceSwitch(const char *name);
void SEnableTraceSwitchAt(TTraceSwitchTable &table, std::int32_t number);
