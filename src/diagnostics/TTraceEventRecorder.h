#pragma once
// The trace-event recorder: begin and end events of named scopes, recorded from any thread without a
// lock into 16 fixed buffers, and optionally handed to a text sink as one formatted line each.
//
// A slot is claimed by a 64-bit compare-and-swap on its buffer's next-slot counter; nothing else is
// shared. A full buffer moves the event to the next one, and when all 16 are full the event is dropped.
// A slot's content is complete only after its writer's copy: whoever reads the buffers back must wait
// for the writers (nothing in this program reads them).
//
// Nothing in the scanner creates a recorder; the probes then find none and record nothing.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

struct TTraceEventBuffer;

struct TTraceStringArgument {
    const char *mName;
    const char *mValue;
};
struct TTraceIntArgument {
    const char *mName;
    std::int32_t mValue;
};
struct TTraceDoubleArgument {
    const char *mName;
    double mValue;
};

// The payload of an event slot.
struct TTraceEvent {
    std::uint64_t mTime = 0;
    std::uint32_t mProcessId = 0;
    std::uint64_t mThreadId = 0;
    const char *mCategory = nullptr;
    const char *mName = nullptr;
    char mPhase = 0;
    std::uint8_t mStringArgCount = 0;
    std::uint8_t mIntArgCount = 0;
    std::uint8_t mDoubleArgCount = 0;
    TTraceStringArgument mStringArgs[3] = {};
    TTraceIntArgument mIntArgs[3] = {};
    TTraceDoubleArgument mDoubleArgs[3] = {};
};

struct TTraceSlotHeader {
    std::int32_t mKind; // 0 event, 1 argument text
    std::uint64_t mExtraSlots;
};
inline constexpr std::size_t kTraceSlotPayloadSize = 192;
struct TTraceSlot {
    TTraceSlotHeader mHeader;
    alignas(8) unsigned char mPayload[kTraceSlotPayloadSize];
};
static_assert(sizeof(TTraceEvent) == kTraceSlotPayloadSize);
static_assert(sizeof(TTraceSlotHeader) == 16);
static_assert(sizeof(TTraceSlot) == 208);

using TTraceArgumentAllocator = void *(*)(TTraceEventBuffer *buffer, std::uint64_t byteCount);

// A buffer is allocated with room for its slots behind the header (MakeTraceEventBuffer).
struct TTraceEventBuffer {
    TTraceArgumentAllocator mAllocate;
    void *mReserved;
    std::uint64_t mCapacity;
    std::atomic<std::uint64_t> mNext;
    TTraceSlot mSlots[1];

    TTraceSlot &Slot(std::uint64_t index) { return *(&mSlots[0] + index); }
};

// A buffer of the given number of slots with the default argument-text allocator, all free.
TTraceEventBuffer *SNewTraceEventBuffer(std::uint64_t capacity);
void SDeleteTraceEventBuffer(TTraceEventBuffer *buffer);

struct TTraceClockScale {
    std::uint64_t mNumerator;
    std::uint64_t mDenominator;
};
using TTraceClock = std::uint64_t (*)(void *userData, const char *category, const char *name, char phase);
using TTraceSink = void (*)(const char *line, void *userData);

class TTraceEventRecorder {
public:
    static constexpr std::int32_t kBufferCount = 16;
    static constexpr std::size_t kLineSize = 2048;

    void AddEvent(const char *category, const char *name, char phase);
    void RecordEvent(const TTraceEvent &event);
    // Builds the event's line; an overflowed line is not passed to the sink.
    void FormatEvent(const TTraceEvent &event, TTraceSink sink, void *userData) const;
    // The slot-claiming loop alone: the payload and its buffer, or nulls when every buffer is full.
    std::pair<void *, TTraceEventBuffer *> ClaimSlot(std::uint32_t startIndex);

    std::int32_t mEnabled = 0;
    const TTraceClockScale *mClockScale = nullptr;
    TTraceClock mClock = nullptr;
    void *mClockData = nullptr;
    TTraceSink mSink = nullptr;
    void *mSinkData = nullptr;
    TTraceEventBuffer *mBuffers[kBufferCount] = {};
};

// What the probes ask for the recorder; null in this program.
struct TTraceEventRecorderHolder {
    void *mReserved = nullptr;
    TTraceEventRecorder *mRecorder = nullptr;
};
TTraceEventRecorderHolder *&STraceEventRecorderHolder();

void *SAllocateArgumentText(TTraceEventBuffer *buffer, std::uint64_t byteCount);
std::uint32_t STraceEventHash(const unsigned char (&bytes)[16]);
std::uint32_t STraceEventBufferIndex(std::uint64_t time, std::uint64_t threadId);
// The sink that writes the line to a stdio stream, given as the sink's user data.
void STraceEventFileSink(const char *line, void *stream);
// Time, then process id, thread id and address: two distinct events are never equal.
std::int32_t SCompareTraceEvents(const TTraceEvent *a, const TTraceEvent *b);
// Appends the text to the line escaped as the recorder writes it; false when it does not fit.
bool SAppendEscapedTraceText(char *line, std::size_t size, std::size_t &used, const char *text);

// The probes: they record only when a recorder exists and is enabled.
void STraceBeginQueryProbe();
void STraceBeginProbe(const char *category, const char *name);
void STraceEndProbe(const char *category, const char *name);
