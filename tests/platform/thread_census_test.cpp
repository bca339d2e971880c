#include "platform/thread_census.h"

#include "platform/signals.h"
#include "platform/thread_id.h"
#include "platform/thread_owner.h"
#include "support/overflow_stack.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace zorvant::platform;
using zorvant::testing::WaitUntil;

// A thread started with the C library's pthread_create (which the test program does not replace), so
// that nothing tells the census of it: it waits until released, then tells whose it is.
struct Unseen {
    std::atomic<bool> mReleased{false};
    std::atomic<bool> mAlternateStack{false};
    std::atomic<std::uint32_t> mId{0};
    std::atomic<std::int64_t> mOwner{-100};
    std::thread mThread;

    void start() {
        mThread = std::thread([this] {
            mId.store(current_thread_id());
            while (!mReleased.load()) {
                stack_t stack{};
                sigaltstack(nullptr, &stack);
                mAlternateStack.store((stack.ss_flags & SS_DISABLE) == 0);
                std::this_thread::yield();
            }
            mOwner.store(current_thread_owner());
        });
        EXPECT_TRUE(WaitUntil([this] { return mId.load() != 0; }));
    }
    std::int64_t release() {
        mReleased.store(true);
        mThread.join();
        return mOwner.load();
    }
};

// A thread that owned code starts through the program's own pthread_create, waiting until released.
class Owned {
public:
    explicit Owned(std::int64_t owner) : mOwner(owner) {
        const thread_owner_scope scope(owner);
        EXPECT_EQ(start_thread(&mThread, nullptr, &wait, &mReleased), 0);
        adopt_threads_started_during_call(owner);
    }
    ~Owned() {
        mReleased.store(true);
        pthread_join(mThread, nullptr);
        EXPECT_TRUE(WaitUntil([this] { return !owner_has_live_threads(mOwner); }));
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;

private:
    static void *wait(void *released) {
        while (!static_cast<std::atomic<bool> *>(released)->load())
            std::this_thread::yield();
        return nullptr;
    }
    std::int64_t mOwner;
    std::atomic<bool> mReleased{false};
    pthread_t mThread{};
};

} // namespace

// A thread that nothing told the census of is judged by who could have started it: while threads of
// other owners live, by them (one such owner is its owner, of two it is nobody's); else by the call it
// was born in, unless it was born before the call began.
TEST(ThreadCensus, AThreadNothingToldOfIsJudgedByWhoCouldHaveStartedIt) {
    const struct {
        const char *mName;
        std::vector<std::int64_t> mOthersAlive;
        bool mBornBeforeTheCall;
        std::int64_t mExpected;
    } cases[] = {
        {"born in the call", {}, false, 60},
        {"born in the call while another owner's thread lives", {61}, false, 61},
        {"born in the call while two other owners' threads live", {61, 62}, false, 0},
        {"born before the call", {}, true, 0},
    };
    note_threads();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        std::vector<std::unique_ptr<Owned>> others;
        for (const std::int64_t owner : c.mOthersAlive)
            others.push_back(std::make_unique<Owned>(owner));
        EXPECT_TRUE(WaitUntil([&] {
            for (const std::int64_t owner : c.mOthersAlive)
                if (!owner_has_live_threads(owner))
                    return false;
            return true;
        }));
        Unseen thread;
        if (c.mBornBeforeTheCall) {
            thread.start();
            // Start times are in ticks of 10 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        {
            const thread_owner_scope scope(60);
            if (!c.mBornBeforeTheCall)
                thread.start();
            adopt_threads_started_during_call(60);
        }
        EXPECT_EQ(thread.release(), c.mExpected);
    }
}

// A thread born in a call while another ends in the same call leaves the number of threads as it was;
// it is found all the same (the ending one, started through the program's pthread_create, tells its
// end), and is the call's.
TEST(ThreadCensus, AThreadBornWhileAnotherEndsInTheSameCallIsTheCalls) {
    note_threads();
    std::atomic<bool> released{false};
    std::atomic<std::uint32_t> endingId{0};
    struct Shared {
        std::atomic<bool> *mReleased;
        std::atomic<std::uint32_t> *mId;
    } shared{&released, &endingId};
    pthread_t ending;
    {
        const thread_owner_scope scope(70);
        ASSERT_EQ(start_thread(
                      &ending, nullptr,
                      [](void *argument) -> void * {
                          auto *s = static_cast<Shared *>(argument);
                          s->mId->store(current_thread_id());
                          while (!s->mReleased->load())
                              std::this_thread::yield();
                          return nullptr;
                      },
                      &shared),
                  0);
        EXPECT_TRUE(WaitUntil([&] { return endingId.load() != 0; }));
        adopt_threads_started_during_call(70);
    }
    Unseen born;
    {
        const thread_owner_scope scope(70);
        released.store(true);
        pthread_join(ending, nullptr);
        EXPECT_TRUE(
            WaitUntil([&] { return !std::filesystem::exists("/proc/self/task/" + std::to_string(endingId.load())); }));
        born.start();
        adopt_threads_started_during_call(70);
    }
    EXPECT_EQ(born.release(), 70);
}

// The program's own threads: those of the first look, and those that they start through the program's
// pthread_create outside owned code; a thread that owned code starts, or one born in a call, is not.
TEST(ThreadCensus, TheProgramsOwnThreadsAreKnown) {
    note_threads();
    EXPECT_TRUE(is_program_thread(current_thread_id()));
    const auto idOf = [](bool owned) {
        std::atomic<std::uint32_t> id{0};
        std::atomic<bool> released{false};
        struct Shared {
            std::atomic<std::uint32_t> *mId;
            std::atomic<bool> *mReleased;
        } shared{&id, &released};
        const auto run = [](void *argument) -> void * {
            auto *s = static_cast<Shared *>(argument);
            s->mId->store(current_thread_id());
            while (!s->mReleased->load())
                std::this_thread::yield();
            return nullptr;
        };
        pthread_t thread;
        {
            const thread_owner_scope scope(owned ? 75 : 0);
            EXPECT_EQ(start_thread(&thread, nullptr, run, &shared), 0);
        }
        EXPECT_TRUE(WaitUntil([&] { return id.load() != 0; }));
        const bool program = is_program_thread(id.load());
        released.store(true);
        pthread_join(thread, nullptr);
        return program;
    };
    EXPECT_TRUE(idOf(false));
    EXPECT_FALSE(idOf(true));
    Unseen born;
    {
        const thread_owner_scope scope(76);
        born.start();
        adopt_threads_started_during_call(76);
    }
    EXPECT_FALSE(is_program_thread(born.mId.load()));
    born.release();
}

// A thread that the census adopted is asked to give itself an alternate signal stack: a stack
// overflow on it reaches the fault handler, which learns whose thread it was.
TEST(ThreadCensus, AnAdoptedThreadGetsAnAlternateSignalStack) {
    note_threads();
    Unseen thread;
    {
        const thread_owner_scope scope(80);
        thread.start();
        adopt_threads_started_during_call(80);
    }
    EXPECT_TRUE(WaitUntil([&] { return thread.mAlternateStack.load(); }));
    EXPECT_EQ(thread.release(), 80);
}

namespace {

void reportOwnerAndExit(const fault_info &) {
    std::fprintf(stderr, "owner %ld\n", static_cast<long>(current_thread_owner()));
    _exit(3);
}

} // namespace

TEST(ThreadCensus, AStackOverflowOnAnAdoptedThreadReachesTheHandler) {
    EXPECT_EXIT(
        {
            install_fault_handlers(reportOwnerAndExit);
            std::atomic<bool> released{false};
            std::atomic<bool> alternate{false};
            std::thread thread;
            {
                const thread_owner_scope scope(81);
                thread = std::thread([&] {
                    while (!released.load()) {
                        stack_t stack{};
                        sigaltstack(nullptr, &stack);
                        alternate.store((stack.ss_flags & SS_DISABLE) == 0);
                        std::this_thread::yield();
                    }
                    zorvant::testing::OverflowStack();
                });
                adopt_threads_started_during_call(81);
            }
            WaitUntil([&] { return alternate.load(); });
            released.store(true);
            thread.join();
            _exit(0);
        },
        testing::ExitedWithCode(3), "owner 81");
}

namespace {

// The descriptors that name the census's files: the task folder and the namespace's last id.
std::vector<int> censusDescriptors() {
    std::vector<int> found;
    const std::string tasks = "/proc/" + std::to_string(::getpid()) + "/task";
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target == tasks || target == "/proc/sys/kernel/ns_last_pid")
            found.push_back(std::stoi(entry.path().filename().string()));
    }
    return found;
}

} // namespace

// A copy of the process that a call forks is told as such at the call's end, whether the C library's
// fork handlers ran in it or not (a fork by system call); the process that forked is not. A copy made
// through the C library's fork holds none of the census's descriptors.
TEST(ThreadCensus, ACopyThatACallForksIsToldAndHoldsNoneOfTheCensussDescriptors) {
    for (const bool bySystemCall : {false, true}) {
        SCOPED_TRACE(bySystemCall ? "by system call" : "fork");
        note_threads();
        const std::vector<int> descriptors = censusDescriptors();
        ASSERT_EQ(descriptors.size(), 2u);
        pid_t child = -1;
        {
            const thread_owner_scope scope(90);
            child = bySystemCall ? static_cast<pid_t>(::syscall(SYS_fork)) : ::fork();
            if (child == 0) {
                const bool told =
                    adopt_threads_started_during_call(90) == zorvant::platform::process_after_call::forked_copy;
                bool closed = true;
                for (const int descriptor : descriptors)
                    closed = closed && ::fcntl(descriptor, F_GETFD) == -1;
                ::_exit(!told ? 2 : !bySystemCall && !closed ? 3 : 0);
            }
            ASSERT_GT(child, 0);
            EXPECT_EQ(adopt_threads_started_during_call(90), zorvant::platform::process_after_call::the_same);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}
