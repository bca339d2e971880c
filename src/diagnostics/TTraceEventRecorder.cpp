/*
 * Turns begin and end probes into event records in fixed slot arrays and, when a sink is set, into
 * text lines. A probe looks up the enabled recorder; AddEvent stamps time, process and thread,
 * offers the event to the sink and passes it to RecordEvent. There a hash of time and thread id
 * picks the buffer at which the slot search starts, and string argument values are copied into
 * further slots of the buffer that took the event. Claims move a buffer's counter by
 * compare-and-swap, and a claim past the capacity is taken back. Holder, recorder and buffers must
 * be set up before a probe can record.
 */
#include "diagnostics/TTraceEventRecorder.h"

#include "platform/clock.h"
#include "platform/proc_info.h"
#include "platform/thread_id.h"

#include <bit>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace {

constexpr std::size_t kSlotSize = sizeof(TTraceSlot);
constexpr std::size_t kSlotHeaderSize = sizeof(TTraceSlotHeader);
// Stored by pointer in recorded events, so it must have static storage.
constexpr const char *kOutOfArgumentMemory = "<Out of arg. memory>";

// Claims count slots from n on with one compare-and-swap each round; the previous value, or the
// capacity's overflow is the caller's to undo.
std::uint64_t ClaimSlots(TTraceEventBuffer *buffer, std::uint64_t count) {
    // A relaxed first read is enough, because a failed exchange reloads next. With capacity 100
    // and counter 98, a claim of 3 returns 98 and leaves 101; the caller sees 98 + 3 > 100 and
    // takes the claim back.
    std::uint64_t next = buffer->mNext.load(std::memory_order_relaxed);
    while (!buffer->mNext.compare_exchange_weak(next, next + count, std::memory_order_acq_rel))
        ;
    return next;
}

// Subtracts instead of storing the old value, since other threads may have moved the counter since
// the claim.
void UndoClaim(TTraceEventBuffer *buffer, std::uint64_t count) {
    std::uint64_t next = buffer->mNext.load(std::memory_order_relaxed);
    while (!buffer->mNext.compare_exchange_weak(next, next - count, std::memory_order_acq_rel))
        ;
}

// Strict UTF-8 decoding by a table-driven automaton: 12 byte classes and 9 states (multiplied by 12 in
// the transition table); 0 accepts, 12 rejects. Overlong forms, surrogates and values above U+10FFFF
// reject.
constexpr std::uint32_t kUtf8Accept = 0;
constexpr std::uint32_t kUtf8Reject = 12;

// The tests run in ascending order, so each one relies on the smaller values being gone already.
// E0, ED, F0 and F4 get classes of their own because their second byte has a narrower range; C0,
// C1 and F5 upwards share class 8, which rejects in every state.
constexpr std::uint8_t ByteClass(unsigned byte) {
    if (byte < 0x80)
        return 0;
    if (byte < 0x90)
        return 1;
    if (byte < 0xA0)
        return 9;
    if (byte < 0xC0)
        return 7;
    if (byte < 0xC2)
        return 8;
    if (byte < 0xE0)
        return 2;
    if (byte == 0xE0)
        return 10;
    if (byte == 0xED)
        return 4;
    if (byte < 0xF0)
        return 3;
    if (byte == 0xF0)
        return 11;
    if (byte < 0xF4)
        return 6;
    if (byte == 0xF4)
        return 5;
    return 8;
}

// A state's value is the offset of its row and the byte class is the column, so state + class
// indexes directly.
constexpr std::uint8_t kTransitions[9 * 12] = {
    0,  12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72, // accept
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // reject
    12, 0,  12, 12, 12, 12, 12, 0,  12, 0,  12, 12, // one continuation byte due
    12, 24, 12, 12, 12, 12, 12, 24, 12, 24, 12, 12, // two due
    12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, // after E0: A0..BF
    12, 24, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12, // after ED: 80..9F
    12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, // after F0: 90..BF
    12, 36, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, // after F1..F3
    12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // after F4: 80..8F
};

// The class of a lead byte is also the shift that strips its length bits. For C3 A9: C3 has class
// 2, 0x3F & 0xC3 gives 3, state 24; A9 then gives 0x29 | 3 << 6 = 0xE9, state 0. The code point is
// complete only when the state is back at accept.
std::uint32_t Decode(std::uint32_t &state, std::uint32_t &codePoint, unsigned byte) {
    const std::uint8_t type = ByteClass(byte);
    codePoint = state != kUtf8Accept ? (byte & 0x3Fu) | (codePoint << 6) : (0xFFu >> type) & byte;
    state = kTransitions[state + type];
    return state;
}

// One part of the line; a part that does not fit leaves the line as it was and reports false.
bool AppendFormatted(char *line, std::size_t size, std::size_t &used, const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(line + used, size - used, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length it wanted, without the terminator, so equality is already too
    // long: with 8 bytes left, 7 characters fit and 8 do not.
    if (written < 0 || static_cast<std::size_t>(written) >= size - used) {
        line[used] = '\0';
        return false;
    }
    used += static_cast<std::size_t>(written);
    return true;
}

// Stops at the first part that does not fit. The opening quote and some of the text may then
// already be in the line, so after false the caller has to drop the whole line.
bool AppendQuotedEscaped(char *line, std::size_t size, std::size_t &used, const char *text) {
    return AppendFormatted(line, size, used, " \"") && SAppendEscapedTraceText(line, size, used, text) &&
           AppendFormatted(line, size, used, "\"");
}

} // namespace

TTraceEventBuffer *SNewTraceEventBuffer(std::uint64_t capacity) {
    // The slots lie directly behind the header. Capacity 0 still gets memory for the one declared
    // slot, but mCapacity stays 0 and every claim on it fails.
    const std::size_t bytes = offsetof(TTraceEventBuffer, mSlots) + kSlotSize * (capacity == 0 ? 1 : capacity);
    void *memory = std::calloc(1, bytes);
    if (memory == nullptr)
        return nullptr;
    auto *buffer = static_cast<TTraceEventBuffer *>(memory);
    buffer->mAllocate = &SAllocateArgumentText;
    buffer->mReserved = nullptr;
    buffer->mCapacity = capacity;
    // calloc gives zeroed bytes but no atomic object, so the counter is constructed in place.
    new (&buffer->mNext) std::atomic<std::uint64_t>(0);
    return buffer;
}

// Pairs with the calloc in SNewTraceEventBuffer. Argument texts live in the slots and go with the
// buffer, so copied pointers to them end here.
void SDeleteTraceEventBuffer(TTraceEventBuffer *buffer) { std::free(buffer); }

void *SAllocateArgumentText(TTraceEventBuffer *buffer, std::uint64_t byteCount) {
    if (byteCount > 0x7FFFFFFFu)
        return nullptr;
    // Header and text together, rounded up to whole slots of 208 bytes: 192 bytes need (192 + 16 +
    // 207) / 208 = 1 slot, 193 bytes need 2. Only the first slot has a header; a longer text runs
    // straight on through the following ones.
    const std::uint64_t count = (byteCount + kSlotHeaderSize + kSlotSize - 1) / kSlotSize;
    const std::uint64_t first = ClaimSlots(buffer, count);
    if (first + count > buffer->mCapacity) {
        UndoClaim(buffer, count);
        return nullptr;
    }
    TTraceSlot &slot = buffer->Slot(first);
    slot.mHeader.mKind = 1;
    // Lets a walk over the slots step past the continuation slots, which hold raw text where a
    // header would be.
    slot.mHeader.mExtraSlots = count - 1;
    return slot.mPayload;
}

// A multiply-and-rotate hash in the style of MurmurHash3, except that both multipliers change each
// round. Words are put together low byte first, so the result does not depend on the machine's
// byte order.
std::uint32_t STraceEventHash(const unsigned char (&bytes)[16]) {
    std::uint32_t h = 0x971E502D;
    std::uint32_t c1 = 0x95543787;
    std::uint32_t c2 = 0x2AD7EB25;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t k = static_cast<std::uint32_t>(bytes[i * 4]) | static_cast<std::uint32_t>(bytes[i * 4 + 1]) << 8 |
                          static_cast<std::uint32_t>(bytes[i * 4 + 2]) << 16 |
                          static_cast<std::uint32_t>(bytes[i * 4 + 3]) << 24;
        c1 = c1 * 5 + 0x7B7D159C;
        c2 = c2 * 5 + 0x6BCE6396;
        k = std::rotl(k * c1, 11) * c2;
        h = std::rotl(h, 13) * 5 + 0x52DCE729;
        h ^= k;
    }
    // Mixes in the input length, then folds high bits down. The buffer index is the hash modulo
    // 16, which keeps just the low four bits.
    h ^= 16;
    h *= 0x85EBCA6B;
    h ^= h >> 13;
    h *= 0xC2B2AE35;
    h ^= h >> 16;
    h ^= 0x4356;
    return h;
}

// Time takes part beside the thread id, so the events of one thread are spread over the buffers
// too, not tied to a single one.
std::uint32_t STraceEventBufferIndex(std::uint64_t time, std::uint64_t threadId) {
    const std::uint32_t words[4] = {static_cast<std::uint32_t>(threadId), static_cast<std::uint32_t>(threadId >> 32),
                                    static_cast<std::uint32_t>(time), static_cast<std::uint32_t>(time >> 32)};
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(words[i] >> (8 * b));
    return STraceEventHash(bytes) % TTraceEventRecorder::kBufferCount;
}

std::pair<void *, TTraceEventBuffer *> TTraceEventRecorder::ClaimSlot(std::uint32_t startIndex) {
    for (std::uint32_t i = 0; i < kBufferCount; ++i) {
        // The search wraps round: from 14 it tries 14, 15, 0, 1 and so on, each buffer at most
        // once. Null entries are passed over, so a recorder may have fewer than 16 buffers.
        TTraceEventBuffer *buffer = mBuffers[(startIndex + i) % kBufferCount];
        if (buffer == nullptr)
            continue;
        const std::uint64_t slot = ClaimSlots(buffer, 1);
        if (slot < buffer->mCapacity) {
            TTraceSlot &claimed = buffer->Slot(slot);
            claimed.mHeader.mExtraSlots = 0;
            claimed.mHeader.mKind = 0;
            return {claimed.mPayload, buffer};
        }
        UndoClaim(buffer, 1);
    }
    return {nullptr, nullptr};
}

void TTraceEventRecorder::RecordEvent(const TTraceEvent &event) {
    const auto [payload, buffer] = ClaimSlot(STraceEventBufferIndex(event.mTime, event.mThreadId));
    if (payload == nullptr)
        return;
    // Copies the event with its pointers. Category, name and argument names stay the caller's
    // pointers and must outlive the buffer; only string argument values are replaced by copies
    // below, and they must not be null.
    std::memcpy(payload, &event, sizeof(TTraceEvent));
    auto *copy = static_cast<TTraceEvent *>(payload);
    for (std::uint8_t i = 0; i < event.mStringArgCount && i < 3; ++i) {
        const char *value = event.mStringArgs[i].mValue;
        const std::size_t length = std::strlen(value) + 1;
        // Taken from the buffer that holds the event, so both share one lifetime. If that buffer
        // has no room left, the event is kept and just this value becomes the placeholder.
        void *text = buffer->mAllocate(buffer, length);
        if (text == nullptr) {
            copy->mStringArgs[i].mValue = kOutOfArgumentMemory;
            continue;
        }
        std::memcpy(text, value, length);
        copy->mStringArgs[i].mValue = static_cast<const char *>(text);
    }
}

void TTraceEventRecorder::AddEvent(const char *category, const char *name, char phase) {
    TTraceEvent event;
    event.mTime = mClock != nullptr ? mClock(mClockData, category, name, phase)
                                    : static_cast<std::uint64_t>(zorvant::platform::monotonic_nanoseconds());
    event.mProcessId = zorvant::platform::current_process_id();
    event.mThreadId = zorvant::platform::current_thread_id();
    event.mCategory = category;
    event.mName = name;
    event.mPhase = phase;
    // The sink comes first and does not depend on a free slot: an event dropped by full buffers
    // still reaches it. Events made here carry no arguments.
    if (mSink != nullptr)
        FormatEvent(event, mSink, mSinkData);
    RecordEvent(event);
}

bool SAppendEscapedTraceText(char *line, std::size_t size, std::size_t &used, const char *text) {
    std::uint32_t state = kUtf8Accept;
    std::uint32_t codePoint = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
        if (Decode(state, codePoint, *p) == kUtf8Reject)
            return true; // the rest of an ill-formed text is not written
        // Inside a multi-byte character; nothing is written until its last byte. A text that ends
        // here loses the unfinished character, and the result is still true.
        if (state != kUtf8Accept)
            continue;
        bool fits = true;
        switch (codePoint) {
        case 7:
            fits = AppendFormatted(line, size, used, "\\a");
            break;
        case 8:
            fits = AppendFormatted(line, size, used, "\\b");
            break;
        case 9:
            fits = AppendFormatted(line, size, used, "\\t");
            break;
        case 10:
            fits = AppendFormatted(line, size, used, "\\n");
            break;
        case 11:
            fits = AppendFormatted(line, size, used, "\\v");
            break;
        case 12:
            fits = AppendFormatted(line, size, used, "\\f");
            break;
        case 13:
            fits = AppendFormatted(line, size, used, "\\r");
            break;
        case '"':
        case '\\':
            fits = AppendFormatted(line, size, used, "\\%c", static_cast<char>(codePoint));
            break;
        default:
            fits = codePoint < 128 ? AppendFormatted(line, size, used, "%c", static_cast<char>(codePoint))
                                   : AppendFormatted(line, size, used, "\\u%04X", codePoint);
        }
        if (!fits)
            return false;
    }
    return true;
}

void TTraceEventRecorder::FormatEvent(const TTraceEvent &event, TTraceSink sink, void *userData) const {
    char line[kLineSize];
    std::size_t used = 0;
    line[0] = '\0';
    // The scale applies only to the built-in clock; a custom clock's value is written unchanged,
    // as is the time without a usable scale. Multiplying first keeps precision: 7 at 2/4 gives 14
    // / 4 = 3, while dividing first would give 2. The product must fit in 64 bits.
    const std::uint64_t time = mClock != nullptr || mClockScale == nullptr || mClockScale->mDenominator == 0
                                   ? event.mTime
                                   : event.mTime * mClockScale->mNumerator / mClockScale->mDenominator;
    // Gives a line such as 5 10 7 "cat" "name" "B": time, process, thread, category, name, phase.
    // Arguments follow as name and value pairs, strings first, then integers, then doubles.
    bool fits = AppendFormatted(line, kLineSize, used, "%s%llu %u %llu", "", static_cast<unsigned long long>(time),
                                event.mProcessId, static_cast<unsigned long long>(event.mThreadId)) &&
                AppendQuotedEscaped(line, kLineSize, used, event.mCategory) &&
                AppendQuotedEscaped(line, kLineSize, used, event.mName) &&
                AppendFormatted(line, kLineSize, used, " \"%c\"", event.mPhase);
    for (std::uint8_t i = 0; fits && i < event.mStringArgCount && i < 3; ++i)
        fits = AppendFormatted(line, kLineSize, used, " \"%s\"", event.mStringArgs[i].mName) &&
               AppendQuotedEscaped(line, kLineSize, used, event.mStringArgs[i].mValue);
    for (std::uint8_t i = 0; fits && i < event.mIntArgCount && i < 3; ++i)
        fits = AppendFormatted(line, kLineSize, used, " \"%s\" %d", event.mIntArgs[i].mName, event.mIntArgs[i].mValue);
    for (std::uint8_t i = 0; fits && i < event.mDoubleArgCount && i < 3; ++i)
        fits = AppendFormatted(line, kLineSize, used, " \"%s\" %f", event.mDoubleArgs[i].mName,
                               event.mDoubleArgs[i].mValue);
    if (fits)
        sink(line, userData);
}

// Returns the pointer by reference, so assigning to the result is how a holder is installed.
TTraceEventRecorderHolder *&STraceEventRecorderHolder() {
    static TTraceEventRecorderHolder *holder = nullptr;
    return holder;
}

void STraceEventFileSink(const char *line, void *stream) { std::fputs(line, static_cast<std::FILE *>(stream)); }

std::int32_t SCompareTraceEvents(const TTraceEvent *a, const TTraceEvent *b) {
    if (a->mTime != b->mTime)
        return a->mTime < b->mTime ? -1 : 1;
    if (a->mProcessId != b->mProcessId)
        return a->mProcessId < b->mProcessId ? -1 : 1;
    if (a->mThreadId != b->mThreadId)
        return a->mThreadId < b->mThreadId ? -1 : 1;
    // std::less gives a total order even for pointers into different arrays, where a plain < is
    // unspecified.
    return std::less<const TTraceEvent *>()(a, b) ? -1 : 1;
}

namespace {

// Checked afresh by each probe, so switching mEnabled inside a scope can leave a begin without its
// end, or the reverse.
TTraceEventRecorder *EnabledRecorder() {
    TTraceEventRecorderHolder *holder = STraceEventRecorderHolder();
    if (holder == nullptr || holder->mRecorder == nullptr || holder->mRecorder->mEnabled == 0)
        return nullptr;
    return holder->mRecorder;
}

} // namespace

void STraceBeginQueryProbe() {
    if (TTraceEventRecorder *recorder = EnabledRecorder())
        recorder->AddEvent("FileSystem", "SQueryToFileDataVector", 'B');
}

void STraceBeginProbe(const char *category, const char *name) {
    if (TTraceEventRecorder *recorder = EnabledRecorder())
        recorder->AddEvent(category, name, 'B');
}

void STraceEndProbe(const char *category, const char *name) {
    if (TTraceEventRecorder *recorder = EnabledRecorder())
        recorder->AddEvent(category, name, 'E');
}
