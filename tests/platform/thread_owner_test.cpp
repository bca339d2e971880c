#include "platform/thread_owner.h"

#include "platform/thread_census.h"

#include "platform/process_exit.h"
#include "platform/signals.h"
#include "support/overflow_stack.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace zorvant::platform;

struct Seen {
    std::int64_t mOwner = -100;
    bool mAlternateStack = false;
    std::int64_t mGrandchildOwner = -100;
};

void *look(void *argument) {
    Seen &seen = *static_cast<Seen *>(argument);
    seen.mOwner = current_thread_owner();
    stack_t stack{};
    sigaltstack(nullptr, &stack);
    seen.mAlternateStack = (stack.ss_flags & SS_DISABLE) == 0;
    return nullptr;
}

void *lookAndStartAnother(void *argument) {
    look(argument);
    Seen inner;
    pthread_t thread;
    if (start_thread(&thread, nullptr, &look, &inner) == 0)
        pthread_join(thread, nullptr);
    static_cast<Seen *>(argument)->mGrandchildOwner = inner.mOwner;
    return reinterpret_cast<void *>(std::intptr_t{7});
}

Seen startAndJoin(void *(*run)(void *), void **result = nullptr) {
    Seen seen;
    pthread_t thread;
    EXPECT_EQ(start_thread(&thread, nullptr, run, &seen), 0);
    pthread_join(thread, result);
    return seen;
}

void *overflow(void *) { return reinterpret_cast<void *>(std::intptr_t{zorvant::testing::OverflowStack()}); }

void reportOwnerAndExit(const fault_info &fault) {
    std::fprintf(stderr, "owner %ld overflow %d\n", static_cast<long>(current_thread_owner()),
                 fault.stack_overflow ? 1 : 0);
    _exit(3);
}

} // namespace

// A thread started while owned code runs belongs to the owner, as does every thread it starts, and
// has an alternate signal stack; one started outside is the program's own and starts as the C library
// starts it. The owner scope ends with the call.
TEST(ThreadOwner, ThreadsStartedByOwnedCodeBelongToTheOwner) {
    EXPECT_EQ(current_thread_owner(), 0);
    // Whether a thread of the program's own has an alternate stack is the C library's (or a sanitizer
    // runtime's) business.
    EXPECT_EQ(startAndJoin(&look).mOwner, 0);
    {
        const thread_owner_scope scope(42);
        EXPECT_EQ(current_thread_owner(), 42);
        {
            const thread_owner_scope nested(7);
            EXPECT_EQ(current_thread_owner(), 42);
        }
        void *result = nullptr;
        const Seen owned = startAndJoin(&lookAndStartAnother, &result);
        EXPECT_EQ(owned.mOwner, 42);
        EXPECT_TRUE(owned.mAlternateStack);
        EXPECT_EQ(owned.mGrandchildOwner, 42);
        EXPECT_EQ(result, reinterpret_cast<void *>(std::intptr_t{7}));
    }
    EXPECT_EQ(current_thread_owner(), 0);
}

// The point of the alternate stack: a stack overflow on an owned thread still reaches the fault
// handler, which learns whose thread it was.
TEST(ThreadOwner, AStackOverflowOnAnOwnedThreadReachesTheHandler) {
    EXPECT_EXIT(
        {
            install_fault_handlers(reportOwnerAndExit);
            const thread_owner_scope scope(9);
            pthread_t thread;
            if (start_thread(&thread, nullptr, &overflow, nullptr) == 0)
                pthread_join(thread, nullptr);
            _exit(0);
        },
        testing::ExitedWithCode(3), "owner 9 overflow 1");
}

namespace {

// Waits until released, then tells whose it is.
struct Waiting {
    std::atomic<bool> mReleased{false};
    std::atomic<std::int64_t> mOwner{-100};
    std::thread mThread;

    void start() {
        mThread = std::thread([this] {
            while (!mReleased.load())
                std::this_thread::yield();
            mOwner.store(current_thread_owner());
        });
    }
    std::int64_t release() {
        mReleased.store(true);
        mThread.join();
        return mOwner.load();
    }
};

} // namespace

// A thread born while owned code runs belongs to the owner once the call ended, however it was started
// (here with the C library's pthread_create, which start_thread never sees); one born before the threads
// were noted is not adopted, nor is one born after the call and noted before the next. Adopting for the
// program's own code (0) does nothing.
TEST(ThreadOwner, EveryThreadBornDuringACallIsAdoptedByTheCallsOwner) {
    // The census sees the threads of earlier tests gone: they could have started none of these.
    note_threads();
    Waiting before;
    before.start();
    note_threads();
    Waiting during;
    {
        const thread_owner_scope scope(42);
        during.start();
        adopt_threads_started_during_call(42);
    }
    // Until the census has seen it end, threads born later are judged by its owner first
    // (thread_census_test.cpp).
    EXPECT_EQ(during.release(), 42);
    EXPECT_TRUE(zorvant::testing::WaitUntil([] { return !owner_has_live_threads(42); }));
    Waiting unowned;
    {
        const thread_owner_scope scope(0);
        unowned.start();
        adopt_threads_started_during_call(0);
    }
    Waiting after;
    after.start();
    note_threads();
    {
        const thread_owner_scope scope(43);
        adopt_threads_started_during_call(43);
    }
    EXPECT_EQ(before.release(), 0);
    EXPECT_EQ(unowned.release(), 0);
    EXPECT_EQ(after.release(), 0);
}

// The census knows an owner's live threads, those its code started through start_thread and those
// adopted for it, until they end.
TEST(ThreadOwner, TheCensusKnowsWhichOwnersHaveLiveThreads) {
    note_threads();
    std::atomic<bool> released{false};
    const auto waitForRelease = [](void *flag) -> void * {
        while (!static_cast<std::atomic<bool> *>(flag)->load())
            std::this_thread::yield();
        return nullptr;
    };
    pthread_t started;
    {
        const thread_owner_scope scope(51);
        ASSERT_EQ(start_thread(&started, nullptr, waitForRelease, &released), 0);
        adopt_threads_started_during_call(51);
    }
    // The started thread tells the census itself, as it begins.
    EXPECT_TRUE(zorvant::testing::WaitUntil([] { return owner_has_live_threads(51); }));
    EXPECT_FALSE(owner_has_live_threads(52));
    released.store(true);
    pthread_join(started, nullptr);
    // A joined thread may still be listed for a moment while the kernel lets it go.
    EXPECT_TRUE(zorvant::testing::WaitUntil([] { return !owner_has_live_threads(51); }));

    Waiting adopted;
    {
        const thread_owner_scope scope(52);
        adopted.start();
        adopt_threads_started_during_call(52);
    }
    EXPECT_TRUE(owner_has_live_threads(52));
    EXPECT_FALSE(owner_has_live_threads(53));
    EXPECT_EQ(adopted.release(), 52);
    EXPECT_TRUE(zorvant::testing::WaitUntil([] { return !owner_has_live_threads(52); }));
}

// The adopted owner is what the fault handler reads on that thread.
TEST(ThreadOwner, AFaultOnAnAdoptedThreadIsItsOwners) {
    EXPECT_EXIT(
        {
            install_fault_handlers(reportOwnerAndExit);
            std::atomic<bool> released{false};
            std::thread thread;
            {
                const thread_owner_scope scope(11);
                thread = std::thread([&] {
                    while (!released.load())
                        std::this_thread::yield();
                    zorvant::platform::force_access_violation();
                });
                adopt_threads_started_during_call(11);
            }
            released.store(true);
            thread.join();
            _exit(0);
        },
        testing::ExitedWithCode(3), "owner 11 overflow 0");
}
