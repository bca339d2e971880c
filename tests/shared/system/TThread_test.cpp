/*
 * Checks the life of a thread object: start, run a function with its argument, join and start
 * again, along with thread names, error texts and the per-thread state word. The tests hold
 * threads at known points with condition variables, atomics or joins, so the results do not depend
 * on scheduling. Names are read back from the kernel and not from the object.
 */
#include "shared/system/TThread.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace {

// The names of this process's threads as the kernel shows them.
std::vector<std::string> KernelThreadNames() {
    std::vector<std::string> names;
    // Linux keeps one directory per live thread here, and its comm file holds the name.
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + std::to_string(getpid()) + "/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST(TThread, NamedThreadShowsItsNameToTheKernel) {
    std::mutex mutex;
    std::condition_variable changed;
    bool named = false;
    bool release = false;
    std::vector<std::string> names;
    TThread thread(
        TThread::kNormalPriority, 0,
        [&](std::intptr_t) {
            std::unique_lock<std::mutex> lock(mutex);
            named = true;
            changed.notify_all();
            // The thread parks here so that it is still alive, and still listed, while the test
            // collects the names.
            changed.wait(lock, [&] { return release; });
        },
        "IPC Channel Reader");
    ASSERT_TRUE(thread.Start());
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a thread that signalled before this wait began.
        changed.wait(lock, [&] { return named; });
        names = KernelThreadNames();
        release = true;
        changed.notify_all();
    }
    EXPECT_TRUE(thread.Join());
    // The kernel keeps 15 bytes and a terminator, so "IPC Channel Reader" is cut to "IPC Channel
    // Rea".
    EXPECT_NE(std::find(names.begin(), names.end(), "IPC Channel Rea"), names.end());
    // Once joined, the object has nothing left to wait for, and a second Join returns false.
    EXPECT_FALSE(thread.Join());
}

TEST(TThread, FunctionRunsOnceWithTheArgumentAndTheThreadCanStartAgain) {
    std::atomic<int> calls{0};
    std::atomic<std::intptr_t> seen{0};
    TThread thread(
        TThread::kHighestPriority, 42,
        [&](std::intptr_t argument) {
            ++calls;
            seen = argument;
        },
        "Worker", TThread::TDeferOptionLoad{});
    thread.LoadTimeCriticalOption();
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(seen.load(), 42);
    // The object can be reused after a Join; the count reaches 2 with the same function.
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(calls.load(), 2);
}

TEST(TThread, JoinFromTheThreadItselfThrows) {
    // The function needs the address of an object still being constructed, so it goes through this
    // pointer, which is set before Start.
    TThread *self = nullptr;
    std::atomic<bool> threw{false};
    std::atomic<bool> tried{false};
    TThread thread(
        TThread::kNormalPriority, 0,
        [&](std::intptr_t) {
            try {
                self->Join();
            } catch (const std::system_error &error) {
                threw = error.code() == std::errc::resource_deadlock_would_occur;
            }
            // This is set after the result, so whoever sees it true also sees the final value of
            // threw.
            tried = true;
        },
        "Self");
    self = &thread;
    ASSERT_TRUE(thread.Start());
    // The thread must make its attempt before this one joins it; on a loaded machine it can
    // take a while to be scheduled at all.
    zorvant::testing::WaitUntil([&] { return tried.load(); });
    thread.Join();
    EXPECT_TRUE(threw.load());
}

TEST(TThread, NeverStartedThreadDoesNotJoin) {
    TThread thread(
        TThread::kNormalPriority, 0, [](std::intptr_t) {}, "Idle");
    EXPECT_FALSE(thread.Join());
    EXPECT_FALSE(thread.IsAttached());
}

TEST(TThread, ErrorTextFrame) {
    // Only the frame is compared: the same number in decimal and in eight hexadecimal digits. The
    // system's wording after it is left open.
    EXPECT_EQ(SWindowsErrorText(0x80004005u).rfind("error 2147500037 (0x80004005)", 0), 0u);
    EXPECT_EQ(SWindowsErrorText(5), "error 5 (0x00000005): Input/output error");
}

TEST(TThread, StateWordIsPerThread) {
    SSetThreadStateWord(0x100000);
    // Starting from 1 shows that the 0 was really read in the new thread.
    std::uintptr_t other = 1;
    std::thread([&] { other = SGetThreadStateWord(); }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(SGetThreadStateWord(), 0x100000u);
    SSetThreadStateWord(0);
}

TEST(TThread, ThreadDescriptionNamesTheCallingThread) {
    std::string name;
    std::int32_t result = -1;
    std::thread([&] {
        result = SSetThreadDescription(u"Gr\u00f6\u00dfe");
        // The name is five characters but seven bytes in UTF-8, which fits the kernel's limit of
        // 15.
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
    }).join();
    EXPECT_EQ(result, 0);
    // The literal is split because a joined e would be read as another digit of the hexadecimal
    // escape.
    EXPECT_EQ(name, "Gr\xc3\xb6\xc3\x9f"
                    "e");
}
