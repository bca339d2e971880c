/*
 * Checks a recorder that spreads trace events over 16 buffers of fixed-size slots and formats them
 * as text lines. An event takes one slot, and its string arguments are copied into further slots
 * that a header marks as text. Threads claim slots by advancing a buffer's mNext; when a buffer
 * has no room, another is tried, and when none has room the event is dropped. The fixture supplies
 * the buffers, and its walk over the slots is how the tests read events back.
 */
#include "diagnostics/TTraceEventRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A recorder with 16 buffers of the given capacity, freed with the fixture.
struct TRecorderFixture {
    explicit TRecorderFixture(std::uint64_t capacity) {
        for (auto &buffer : mRecorder.mBuffers)
            buffer = SNewTraceEventBuffer(capacity);
        mRecorder.mEnabled = 1;
    }
    // The recorder does not free these buffers here; the fixture that allocated them does, so no
    // thread may still be recording at this point.
    ~TRecorderFixture() {
        for (auto *buffer : mRecorder.mBuffers)
            SDeleteTraceEventBuffer(buffer);
    }
    std::vector<const TTraceEvent *> Events() {
        std::vector<const TTraceEvent *> events;
        for (auto *buffer : mRecorder.mBuffers) {
            // The limit keeps the walk inside the buffer even if mNext were beyond the capacity.
            const std::uint64_t end = std::min(buffer->mNext.load(), buffer->mCapacity);
            // Texts are jumped over by their slot count: a header with 4 extra slots at index 0
            // leads on to index 5. Only kind 0 is then taken as an event.
            for (std::uint64_t i = 0; i < end; i += 1 + buffer->Slot(i).mHeader.mExtraSlots)
                if (const auto *event = reinterpret_cast<const TTraceEvent *>(buffer->Slot(i).mPayload);
                    buffer->Slot(i).mHeader.mKind == 0 && event->mCategory != nullptr)
                    events.push_back(event); // slots the test marked used without an event stay zero
        }
        return events;
    }
    TTraceEventRecorder mRecorder;
};

// The callback runs only when a whole line was formatted, so the preset text shows that nothing
// was passed on. It is a plain function without captures, and the string travels through the
// untyped target pointer.
std::string FormatLine(const TTraceEventRecorder &recorder, const TTraceEvent &event) {
    std::string line = "<not passed>";
    recorder.FormatEvent(
        event, [](const char *text, void *target) { *static_cast<std::string *>(target) = text; }, &line);
    return line;
}

TEST(TTraceEventRecorder, FormatsAndEscapesEventLines) {
    TTraceEventRecorder recorder;
    // The scale multiplies by 1 and divides by 1000, so the time 5000000 is printed as 5000.
    const TTraceClockScale scale{1, 1000};
    recorder.mClockScale = &scale;
    TTraceEvent event;
    event.mTime = 5000000;
    event.mProcessId = 12;
    event.mThreadId = 34;
    event.mCategory = "say \"hi\"\\";
    // UTF-8 sequences become their code points in hexadecimal: C3 A9 gives 00E9 and E2 82 AC gives
    // 20AC. The last one needs five digits, 1F3B5, and is not split into a surrogate pair.
    event.mName = "caf\xC3\xA9\t\xE2\x82\xAC\xF0\x9F\x8E\xB5";
    event.mPhase = 'B';
    event.mStringArgCount = 1;
    event.mStringArgs[0] = {"arg", "x\ny"};
    event.mIntArgCount = 1;
    event.mIntArgs[0] = {"n", -3};
    event.mDoubleArgCount = 1;
    event.mDoubleArgs[0] = {"d", 0.5};
    EXPECT_EQ(FormatLine(recorder, event), "5000 12 34 \"say \\\"hi\\\"\\\\\" \"caf\\u00E9\\t\\u20AC\\u1F3B5\" \"B\" "
                                           "\"arg\" \"x\\ny\" \"n\" -3 \"d\" 0.500000");
}

TEST(TTraceEventRecorder, IllFormedTextStopsAtTheFirstBadSequence) {
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"ab\xC0\x80zz", "ab"},         // overlong
        {"ab\xED\xA0\x80zz", "ab"},     // surrogate
        {"ab\xF4\x90\x80\x80zz", "ab"}, // above U+10FFFF
        {"a\x01z", "a\x01z"},           // other control characters pass unchanged
    };
    for (const auto &[text, expected] : cases) {
        char line[64] = {};
        std::size_t used = 0;
        // Ill-formed input still counts as success: the text before it is kept and the rest is
        // dropped. Only used tells the length, as the checks take exactly that many characters.
        EXPECT_TRUE(SAppendEscapedTraceText(line, sizeof line, used, text));
        EXPECT_EQ(std::string(line, used), expected) << text;
    }
}

TEST(TTraceEventRecorder, AnOverflowingLineIsNotPassedOn) {
    TTraceEventRecorder recorder;
    // A name of 3000 characters does not fit the line, and the line is then withheld as a whole
    // instead of being cut short.
    const std::string longName(3000, 'x');
    TTraceEvent event;
    event.mCategory = "c";
    event.mName = longName.c_str();
    event.mPhase = 'E';
    EXPECT_EQ(FormatLine(recorder, event), "<not passed>");
}

TEST(TTraceEventRecorder, FullBuffersDropTheEventAndKeepTheirCounters) {
    // One slot per buffer gives room for 16 events, so the last of the 17 finds none. All 16 being
    // stored shows that an event moves on to other buffers when its first choice is full.
    TRecorderFixture fixture(1);
    TTraceEvent event;
    event.mCategory = "c";
    event.mName = "n";
    for (int i = 0; i < 17; ++i) {
        event.mTime = static_cast<std::uint64_t>(i);
        fixture.mRecorder.RecordEvent(event);
    }
    EXPECT_EQ(fixture.Events().size(), 16u);
    // Attempts on a full buffer must leave its counter at the capacity; otherwise it would grow
    // with each dropped event.
    for (auto *buffer : fixture.mRecorder.mBuffers)
        EXPECT_EQ(buffer->mNext.load(), 1u);
    EXPECT_EQ(fixture.mRecorder.ClaimSlot(3).first, nullptr);
}

TEST(TTraceEventRecorder, ArgumentTextsTakeWholeSlotsOrTheOutOfMemoryText) {
    TRecorderFixture fixture(6);
    TTraceEventBuffer *buffer = fixture.mRecorder.mBuffers[0];
    void *text = SAllocateArgumentText(buffer, 1000);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(buffer->Slot(0).mHeader.mKind, 1);
    // 1000 bytes take five slots, the first one plus 4 extra, and leave one of the six free.
    EXPECT_EQ(buffer->Slot(0).mHeader.mExtraSlots, 4u);
    EXPECT_EQ(buffer->mNext.load(), 5u);
    // 200 bytes do not fit the single slot left, and the refused request does not move the
    // counter.
    EXPECT_EQ(SAllocateArgumentText(buffer, 200), nullptr);
    EXPECT_EQ(buffer->mNext.load(), 5u);
    EXPECT_EQ(SAllocateArgumentText(buffer, 0x80000000u), nullptr);

    // One slot left for the event itself: its argument finds no room.
    TTraceEvent event;
    event.mCategory = "c";
    event.mName = "n";
    event.mStringArgCount = 1;
    event.mStringArgs[0] = {"a", "value"};
    // The other 15 buffers are marked full, so wherever the search begins, the event ends in slot
    // 5 of the first buffer. Nothing is left for its argument, which then points to the fixed
    // replacement text.
    for (auto *other : fixture.mRecorder.mBuffers)
        other->mNext = other == buffer ? 5 : 6;
    fixture.mRecorder.RecordEvent(event);
    const auto events = fixture.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_STREQ(events[0]->mStringArgs[0].mValue, "<Out of arg. memory>");
}

TEST(TTraceEventRecorder, HashAndOrderAreFixed) {
    const unsigned char zeros[16] = {};
    EXPECT_EQ(STraceEventHash(zeros), STraceEventHash(zeros));
    EXPECT_LT(STraceEventBufferIndex(123456789, 42), 16u);
    TTraceEvent events[2];
    // Two events that differ only in their place are ordered by address, which gives sorting a
    // definite result for equal times.
    EXPECT_EQ(SCompareTraceEvents(&events[0], &events[1]), -1);
    EXPECT_EQ(SCompareTraceEvents(&events[1], &events[0]), 1);
    // The time is compared before the address, so the later event now comes second although it
    // lies first in memory.
    events[0].mTime = 2;
    EXPECT_EQ(SCompareTraceEvents(&events[0], &events[1]), 1);
}

TEST(TTraceEventRecorder, ConcurrentThreadsLoseAndCorruptNoEvent) {
    constexpr int kThreads = 4;
    constexpr int kEventsPerThread = 5000;
    // That is 20000 slots in each of 16 buffers, 320000 together, against at most 40000 for all
    // the events.
    TRecorderFixture fixture(kThreads * kEventsPerThread); // each event takes two slots at most
    static const char *const kCategories[kThreads] = {"t0", "t1", "t2", "t3"};
    // Each event draws its own number from this shared counter, so a repeated time would mean that
    // an event was stored twice or damaged.
    std::atomic<std::uint64_t> clock{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEventsPerThread; ++i) {
                // This string ends with the iteration, so the text read after the join must be the
                // recorder's own copy.
                const std::string value = std::to_string(t) + ":" + std::to_string(i);
                TTraceEvent event;
                event.mTime = clock.fetch_add(1);
                event.mThreadId = static_cast<std::uint64_t>(t);
                event.mCategory = kCategories[t];
                event.mName = "Work";
                event.mPhase = 'B';
                event.mStringArgCount = 1;
                event.mStringArgs[0] = {"v", value.c_str()};
                fixture.mRecorder.RecordEvent(event);
            }
        });
    // The buffers are read without further synchronisation, so all writers must have finished
    // first.
    for (auto &thread : threads)
        thread.join();

    std::set<std::string> seen;
    std::set<std::uint64_t> times;
    for (const TTraceEvent *event : fixture.Events()) {
        const auto t = event->mThreadId;
        // The thread number is checked before it is used as an index into kCategories.
        ASSERT_LT(t, static_cast<std::uint64_t>(kThreads));
        // Compares the pointers, not the characters: the category is stored as passed, so callers
        // must keep its text alive.
        EXPECT_EQ(event->mCategory, kCategories[t]);
        EXPECT_EQ(event->mPhase, 'B');
        const std::string value = event->mStringArgs[0].mValue;
        // The value starts with the writer's number, for example 2:17 from thread 2; a mixture of
        // two events would show up as a mismatch with mThreadId.
        EXPECT_EQ(value.substr(0, value.find(':')), std::to_string(t));
        seen.insert(value);
        times.insert(event->mTime);
    }
    // Sets drop duplicates, so a size of 20000 means that no event was lost or overwritten by
    // another.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEventsPerThread));
    EXPECT_EQ(times.size(), static_cast<std::size_t>(kThreads * kEventsPerThread));
}

TEST(TTraceEventRecorder, ProbesRecordOnlyThroughAnEnabledRecorder) {
    STraceEndProbe("c", "n"); // no holder: nothing happens
    TRecorderFixture fixture(4);
    TTraceEventRecorderHolder holder{nullptr, &fixture.mRecorder};
    // The function returns a reference to the holder pointer, which is how the probes find their
    // recorder.
    STraceEventRecorderHolder() = &holder;
    fixture.mRecorder.mEnabled = 0;
    STraceBeginQueryProbe();
    fixture.mRecorder.mEnabled = 1;
    STraceBeginQueryProbe();
    STraceEndProbe("AProfile::TLogger", "Work");
    // The holder and the fixture are local, so the pointer is reset before they go out of scope.
    STraceEventRecorderHolder() = nullptr;
    const auto events = fixture.Events();
    // The probe called while mEnabled was 0 left nothing behind; the two later calls make the two
    // events.
    ASSERT_EQ(events.size(), 2u);
    std::set<std::string> names;
    // A set is used because the events may lie in different buffers, where the order of reading
    // need not be the order of recording.
    for (auto *event : events)
        names.insert(std::string(event->mName) + event->mPhase);
    EXPECT_EQ(names, (std::set<std::string>{"SQueryToFileDataVectorB", "WorkE"}));
}

} // namespace
