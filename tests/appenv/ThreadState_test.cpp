/*
 * Checks the state word that each thread keeps for itself: reading, testing, setting and clearing
 * it, and marking the main thread. Most checks run on a new thread, whose word starts at 0.
 */
#include "appenv/ThreadState.h"

#include "platform/thread_name.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Joining at once finishes the body's checks before the test goes on.
template <typename F> void onNewThread(F body) { std::thread(body).join(); }

} // namespace

TEST(ThreadState, UnmarkedThreadReadsAsMainButRawIsZero) {
    onNewThread([] {
        EXPECT_EQ(SRawThreadState(), 0u);
        // A word of 0 is reported as the main thread's value 0x100500.
        EXPECT_EQ(SThreadState(), 0x100500u);
    });
}

TEST(ThreadState, TestLooksAtTheUpperSixteenBitsOfTheMask) {
    onNewThread([] {
        // The last word shares 0x600 with the mask, but only in the lower half, which is ignored;
        // above it 0x10 and 0x20 have no common bit.
        const std::vector<std::pair<uint32_t, bool>> cases{{0x200000, true}, {0x200600, true}, {0x100600, false}};
        for (auto [word, expected] : cases) {
            SSetThreadState(word);
            EXPECT_EQ(STestThreadState(0x200600), expected) << std::hex << word;
        }
    });
}

TEST(ThreadState, ClearWhenArmedAndResetAndSet) {
    onNewThread([] {
        SSetThreadState(0x200000);
        SClearThreadStateIfArmed(false);
        EXPECT_EQ(SRawThreadState(), 0x200000u);
        SClearThreadStateIfArmed(true);
        EXPECT_EQ(SRawThreadState(), 0u);
        SResetAndSetThreadState(0x100000);
        EXPECT_EQ(SRawThreadState(), 0x100000u);
        SClearThreadState();
        EXPECT_EQ(SRawThreadState(), 0u);
    });
}

TEST(ThreadState, MarkMainThreadSetsTheWordAndTheName) {
    onNewThread([] {
        SMarkMainThread();
        EXPECT_EQ(SRawThreadState(), 0x100500u);
        EXPECT_EQ(zorvant::platform::current_thread_name(), "MainThread");
    });
    // Each thread has its own word.
    EXPECT_EQ(SRawThreadState(), 0u);
}
