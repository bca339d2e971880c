#include "platform/thread_census.h"

#include "platform/file_identity.h"
#include "platform/forked_copy.h"

#include "platform/own_descriptors.h"
#include "platform/proc_text.h"
#include "platform/signals.h"
#include "platform/thread_id.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zorvant::platform {

namespace {

enum class thread_kind : std::uint8_t { program, owned, nobodys };

// What the census knows of a thread, by kernel thread id, for the thread itself to read in a signal
// handler: no lock. A slot is filled id last and emptied id first.
struct known_thread {
    std::atomic<std::uint32_t> thread{0};
    std::atomic<std::int64_t> owner{0};
    std::atomic<thread_kind> kind{thread_kind::nobodys};
    // When the thread told its end, plus one (0 while it did not): the boot-time tick, and the
    // namespace's last id then (0 when it could not be read), which tells exactly whether a thread born
    // later was born before that end.
    std::atomic<std::uint64_t> ended{0};
    std::atomic<std::uint64_t> endedAtId{0};
};
known_thread gKnown[kMaxKnownThreads];
// Slots at and above this one were never used.
std::atomic<std::size_t> gKnownInUse{0};
std::atomic<bool> gLooked{false};

// The process whose threads the census knows, the namespace's last id at the last look, and the
// descriptor that reads it (-1 for none).
std::atomic<pid_t> gProcess{0};
std::atomic<std::uint64_t> gLastId{0};
std::atomic<int> gLastIdFile{-1};

std::atomic<std::int64_t> gCallOwner{0};
std::atomic<std::uint64_t> gCallStartTicks{0};
// Set in a copy forked while a call into owned code was under way: the copy is that call's.
std::atomic<bool> gForkedInCall{false};

known_thread *slot_of(std::uint32_t thread) noexcept {
    const std::size_t inUse = gKnownInUse.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < inUse; ++i) {
        if (gKnown[i].thread.load(std::memory_order_acquire) == thread) {
            return &gKnown[i];
        }
    }
    return nullptr;
}

// The kernel's clock of thread start times: ticks of the boot-time clock. Read through the vDSO.
std::uint64_t boot_ticks_now() noexcept {
    static const long kTicksPerSecond = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * static_cast<std::uint64_t>(kTicksPerSecond) +
           static_cast<std::uint64_t>(now.tv_nsec) / static_cast<std::uint64_t>(1000000000L / kTicksPerSecond);
}

// The start time of a thread's stat text (field 22), 0 when it cannot be read. The name in parentheses
// may hold blanks and parentheses itself: the fields are counted from the last closing one.
std::uint64_t start_ticks_of(const char *stat) noexcept {
    const char *at = std::strrchr(stat, ')');
    if (at == nullptr) {
        return 0;
    }
    ++at;
    for (int field = 3; field < 22; ++field) {
        while (*at == ' ') {
            ++at;
        }
        while (*at != ' ' && *at != '\0') {
            ++at;
        }
    }
    while (*at == ' ') {
        ++at;
    }
    std::uint64_t ticks = 0;
    return parse_proc_number(at, 10, ticks) ? ticks : 0;
}

bool add(std::uint32_t thread, std::int64_t owner, thread_kind kind) noexcept {
    const std::size_t inUse = gKnownInUse.load(std::memory_order_relaxed);
    std::size_t slot = 0;
    while (slot < inUse && gKnown[slot].thread.load(std::memory_order_relaxed) != 0) {
        ++slot;
    }
    if (slot == kMaxKnownThreads) {
        // The slot of a thread that told its end is as good as free: its thread is on its way out.
        for (slot = 0; slot < inUse && gKnown[slot].ended.load(std::memory_order_relaxed) == 0; ++slot) {
        }
        if (slot == inUse) {
            return false;
        }
        gKnown[slot].thread.store(0, std::memory_order_release);
    }
    gKnown[slot].owner.store(owner, std::memory_order_release);
    gKnown[slot].kind.store(kind, std::memory_order_release);
    gKnown[slot].ended.store(0, std::memory_order_release);
    gKnown[slot].endedAtId.store(0, std::memory_order_release);
    gKnown[slot].thread.store(thread, std::memory_order_release);
    if (slot == inUse) {
        gKnownInUse.store(inUse + 1, std::memory_order_release);
    }
    return true;
}

bool read_last_id(std::uint64_t &lastId) noexcept {
    char text[32];
    if (read_proc_file(gLastIdFile.load(std::memory_order_acquire), text, sizeof text) == 0) {
        return false;
    }
    const char *at = text;
    return parse_proc_number(at, 10, lastId);
}

// How many threads told their end: one that ended as another was born leaves the number of threads.
std::atomic<std::uint64_t> gEndsTold{0};

void note_end(std::uint32_t thread) noexcept {
    if (known_thread *slot = slot_of(thread)) {
        std::uint64_t lastId = 0;
        slot->endedAtId.store(read_last_id(lastId) ? lastId + 1 : 0, std::memory_order_release);
        slot->ended.store(boot_ticks_now() + 1, std::memory_order_release);
    }
    gEndsTold.fetch_add(1, std::memory_order_release);
}

// A thread the census asked for an alternate stack tells its end through this key's destructor, which
// the C library runs on the thread as it ends, and frees the stack there. The key's value is the stack,
// or the key itself where none was given (a destructor runs only for a value).
pthread_key_t gEndKey;
bool gEndKeyMade = false;

void tell_end(void *stack) {
    note_end(current_thread_id());
    if (stack != &gEndKey) {
        release_given_alternate_signal_stack(stack);
    }
}

void give_alternate_stack(int, siginfo_t *, void *context) {
    const int saved = errno;
    if (slot_of(current_thread_id()) != nullptr) {
        void *stack = give_alternate_signal_stack_from_handler(context);
        // A key of the first block takes no allocation and no lock to read or set. A stack given at an
        // earlier request stays the one to free.
        if (gEndKeyMade && gEndKey < 32) {
            const void *held = pthread_getspecific(gEndKey);
            if (held == nullptr || (held == &gEndKey && stack != nullptr)) {
                pthread_setspecific(gEndKey, stack != nullptr ? stack : &gEndKey);
            }
        }
    }
    errno = saved;
}

int alternate_stack_signal() noexcept { return SIGRTMAX - 2; }

// Who could have started a new thread that nothing told the census of, by the threads of other owners
// that lived then: every one the census knows, but one that told its end before the new one was born.
struct suspects {
    std::int64_t call = 0;       // the call under way, 0 outside one
    std::uint64_t callStart = 0; // its start in boot-time ticks

    std::int64_t judge(std::uint32_t born, std::uint64_t startTicks) const noexcept {
        std::int64_t other = 0;
        bool severalOthers = false;
        bool callHasThreads = false;
        const std::size_t inUse = gKnownInUse.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < inUse; ++i) {
            const std::uint32_t thread = gKnown[i].thread.load(std::memory_order_relaxed);
            if (thread == 0 || gKnown[i].kind.load(std::memory_order_relaxed) != thread_kind::owned) {
                continue;
            }
            if (ended_before(gKnown[i], born, startTicks)) {
                continue;
            }
            const std::int64_t owner = gKnown[i].owner.load(std::memory_order_relaxed);
            if (owner == call) {
                callHasThreads = true;
            } else if (other == 0) {
                other = owner;
            } else if (owner != other) {
                severalOthers = true;
            }
        }
        if (severalOthers) {
            return 0;
        }
        if (other != 0) {
            return other;
        }
        // A start time that could not be read is taken as one during the call.
        if (call != 0 && (startTicks >= callStart || startTicks == 0 || callHasThreads)) {
            return call;
        }
        return 0;
    }

    // Ids are given in turn: one given after the end's last id came later (ids that wrapped around
    // leave it a suspect). Without ids, by the coarse ticks.
    static bool ended_before(const known_thread &known, std::uint32_t born, std::uint64_t startTicks) noexcept {
        const std::uint64_t ended = known.ended.load(std::memory_order_relaxed);
        const std::uint64_t endedAtId = known.endedAtId.load(std::memory_order_relaxed);
        if (ended == 0) {
            return false;
        }
        if (endedAtId != 0) {
            return born > endedAtId - 1;
        }
        return startTicks != 0 && ended - 1 < startTicks;
    }
};

// The threads of the process as /proc/self/task lists them, through a descriptor kept open, and the
// namespace's last given id, which tells with one read whether anything was born since the last look.
class thread_census {
public:
    // A mutex: the census is only ever taken outside signal handlers (the fault handler reads the
    // table without it), and a listing may take a while, on a thread that must not be kept spinning.
    template <typename Step> void locked(const Step &step) noexcept {
        ::pthread_mutex_lock(&mLock);
        step();
        ::pthread_mutex_unlock(&mLock);
    }

    // A look at the threads; forceListing lists them even when nothing seems to have changed. Most
    // calls end at the one read that tells that nothing was born in the namespace, without the lock.
    process_after_call look(std::int64_t call, bool forceListing) noexcept {
        std::uint64_t lastId = 0;
        const births born = read_births(lastId);
        if (born == births::none && !forceListing && gLooked.load(std::memory_order_acquire)) {
            return process_after_call::the_same;
        }
        // A fork gives an id too. A copy that no fork handler told is told before the lock, which another
        // thread may have held as it forked: without a system call where the original process was noted
        // (forked_copy.h), else by its process id. A copy that shares the address space (vfork) finds its
        // parent's task folder through the descriptor it took along, and is told by its process id only
        // where it would list the threads: most ids the namespace gives are other processes'.
        if (gLooked.load(std::memory_order_acquire) &&
            (original_process_noted() ? in_copy_of_original_process()
                                      : ::getpid() != gProcess.load(std::memory_order_relaxed))) {
            return process_after_call::forked_copy;
        }
        process_after_call after = process_after_call::the_same;
        locked([&] { after = look_locked(call, forceListing, born, lastId); });
        return after;
    }

    static void forget_in_forked_copy();

private:
    enum class births { none, some, unknown };

    // What was read before the lock is read again when another look may have come in between.
    process_after_call look_locked(std::int64_t call, bool forceListing, births born, std::uint64_t lastId) noexcept {
        if (gProcess.load(std::memory_order_relaxed) == 0) {
            start();
            born = read_births(lastId);
        } else if (lastId != 0 && lastId <= gLastId.load(std::memory_order_relaxed)) {
            born = read_births(lastId);
        }
        const bool looked = gLooked.load(std::memory_order_acquire);
        if (looked && born == births::none && !forceListing) {
            return process_after_call::the_same;
        }
        nlink_t links = 0;
        if (!open_tasks(links)) {
            return process_after_call::the_same;
        }
        // Ids given to other processes only leave the number of threads as it was, and no thread told its
        // end since: a thread born as another ends, which leaves the number too, is found by that end.
        const std::uint64_t ends = gEndsTold.load(std::memory_order_acquire);
        if (looked && !forceListing && links == mListedLinks && ends == mEndsListed) {
            gLastId.store(lastId, std::memory_order_relaxed);
            return process_after_call::the_same;
        }
        if (looked && ::getpid() != gProcess.load(std::memory_order_relaxed)) {
            return process_after_call::forked_copy;
        }
        if (!list(mListing)) {
            return process_after_call::the_same;
        }
        if (!looked) {
            for (const std::uint32_t thread : mListing) {
                add(thread, 0, thread_kind::program);
            }
            gLooked.store(true, std::memory_order_release);
        } else {
            judge_new_threads(call);
        }
        forget_ended_threads();
        mKnownIds.swap(mListing);
        mListedLinks = links;
        mEndsListed = ends;
        gLastId.store(lastId, std::memory_order_relaxed);
        return process_after_call::the_same;
    }

    // Before the first look, which is made before owned code runs.
    void start() noexcept {
        gProcess.store(::getpid(), std::memory_order_relaxed);
        if (!mForkHandler) {
            mForkHandler = ::pthread_atfork(nullptr, nullptr, &forget_in_forked_copy) == 0;
        }
        if (!gEndKeyMade) {
            gEndKeyMade = ::pthread_key_create(&gEndKey, &tell_end) == 0;
        }
        // Noted with the program's own descriptors, whose checks find another file put in its place.
        const int lastIdFile = open_proc_file("/proc/sys/kernel/ns_last_pid");
        if (lastIdFile >= 0) {
            note_own_descriptor(lastIdFile);
        }
        gLastIdFile.store(lastIdFile, std::memory_order_release);
    }

    static births read_births(std::uint64_t &lastId) noexcept {
        if (!read_last_id(lastId)) {
            return births::unknown;
        }
        return lastId == gLastId.load(std::memory_order_relaxed) ? births::none : births::some;
    }

    // A listed thread is new when the last listing did not have it and it did not tell the census of
    // itself, or when the slot of its id is one whose thread told its end before the listed one started
    // (the id came back: ids go round in a namespace of 32,768 in about a minute on a busy machine).
    void judge_new_threads(std::int64_t call) noexcept {
        suspects who;
        who.call = call;
        who.callStart = gCallStartTicks.load(std::memory_order_relaxed);
        auto known = mKnownIds.begin();
        for (const std::uint32_t thread : mListing) {
            while (known != mKnownIds.end() && *known < thread) {
                ++known;
            }
            known_thread *slot = slot_of(thread);
            const std::uint64_t ended = slot != nullptr ? slot->ended.load(std::memory_order_relaxed) : 0;
            if (slot != nullptr && ended == 0) {
                continue;
            }
            if (slot == nullptr && known != mKnownIds.end() && *known == thread) {
                continue;
            }
            const std::uint64_t startTicks = start_ticks(thread);
            if (slot != nullptr) {
                if (startTicks == 0 || startTicks <= ended - 1) {
                    // The thread that told its end, on its way out.
                    continue;
                }
                slot->thread.store(0, std::memory_order_release);
            }
            const std::int64_t owner = who.judge(thread, startTicks);
            if (add(thread, owner, owner != 0 ? thread_kind::owned : thread_kind::nobodys)) {
                ask_for_alternate_stack(thread);
            }
        }
    }

    // A thread dies with its slot; an id the census no longer lists may come back for another thread.
    void forget_ended_threads() noexcept {
        const std::size_t inUse = gKnownInUse.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < inUse; ++i) {
            const std::uint32_t thread = gKnown[i].thread.load(std::memory_order_relaxed);
            if (thread != 0 && !std::binary_search(mListing.begin(), mListing.end(), thread)) {
                gKnown[i].thread.store(0, std::memory_order_release);
                gKnown[i].owner.store(0, std::memory_order_release);
            }
        }
    }

    std::uint64_t start_ticks(std::uint32_t thread) noexcept {
        char name[32];
        std::snprintf(name, sizeof name, "%u/stat", thread);
        const int descriptor = ::openat(mTasks, name, O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return 0;
        }
        char text[1024];
        const ssize_t length = ::read(descriptor, text, sizeof text - 1);
        ::close(descriptor);
        if (length <= 0) {
            return 0;
        }
        text[length] = '\0';
        return start_ticks_of(text);
    }

    // Only when the signal is the census's or has its default action (which would end the process):
    // plug-in code that handles it itself keeps it.
    void ask_for_alternate_stack(std::uint32_t thread) noexcept {
        const int signal = alternate_stack_signal();
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) {
            return;
        }
        if ((current.sa_flags & SA_SIGINFO) == 0 || current.sa_sigaction != &give_alternate_stack) {
            if ((current.sa_flags & SA_SIGINFO) != 0 ||
                (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)) {
                return;
            }
            struct sigaction action {};
            action.sa_sigaction = &give_alternate_stack;
            // Restarted, so that the thread's own system calls go on where they can.
            action.sa_flags = SA_SIGINFO | SA_RESTART;
            sigemptyset(&action.sa_mask);
            if (::sigaction(signal, &action, nullptr) != 0) {
                return;
            }
        }
        ::syscall(SYS_tgkill, gProcess.load(std::memory_order_relaxed), thread, signal);
    }

    // The task folder through a descriptor that still names it, checked as it is used (only where
    // something was born), and its link count: two and one per thread.
    bool open_tasks(nlink_t &links) noexcept {
        struct stat status {};
        if (mTasks < 0 || ::fstat(mTasks, &status) != 0 || identity_of(status) != mTasksFile) {
            // Not open yet, or plug-in code closed it or put another file in its place: the number
            // is not the census's any more, so it is left as it is.
            const int descriptor = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (descriptor < 0) {
                return false;
            }
            if (::fstat(descriptor, &status) != 0) {
                ::close(descriptor);
                return false;
            }
            mTasks = descriptor;
            mTasksFile = identity_of(status);
        }
        links = status.st_nlink;
        return true;
    }

    bool list(std::vector<std::uint32_t> &threads) noexcept {
        // More threads than the kernel allows by default are not listed.
        constexpr std::size_t kMaxListed = 1 << 22;
        threads.clear();
        if (::lseek(mTasks, 0, SEEK_SET) != 0) {
            return false;
        }
        try {
            alignas(dirent64) char buffer[16384];
            for (;;) {
                const ssize_t length = ::getdents64(mTasks, buffer, sizeof buffer);
                if (length < 0) {
                    return false;
                }
                if (length == 0) {
                    break;
                }
                for (ssize_t at = 0; at < length;) {
                    const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
                    at += entry->d_reclen;
                    std::uint32_t thread = 0;
                    const char *digit = entry->d_name;
                    for (; *digit >= '0' && *digit <= '9' && thread < 1u << 28; ++digit) {
                        thread = thread * 10 + static_cast<std::uint32_t>(*digit - '0');
                    }
                    if (*digit == '\0' && thread != 0 && threads.size() < kMaxListed) {
                        threads.push_back(thread);
                    }
                }
            }
            std::sort(threads.begin(), threads.end());
        } catch (...) {
            return false;
        }
        return true;
    }

    pthread_mutex_t mLock = PTHREAD_MUTEX_INITIALIZER;
    bool mForkHandler = false;
    int mTasks = -1;
    file_identity mTasksFile;
    // The link count of the last listing, and how many ends had been told then.
    nlink_t mListedLinks = 0;
    std::uint64_t mEndsListed = 0;
    // The threads of the last listing, with those that told the census of themselves since.
    std::vector<std::uint32_t> mKnownIds;
    std::vector<std::uint32_t> mListing;
};

// Made at its first use and never destroyed: a plug-in thread may still end or exit while the
// program's static objects are destroyed.
alignas(thread_census) unsigned char gCensusStorage[sizeof(thread_census)];

thread_census &census() noexcept {
    static thread_census *const made = new (gCensusStorage) thread_census();
    return *made;
}

// A forked copy has threads of its own, and the descriptors name its parent's. Another thread may have
// held the lock or been changing the lists in the parent: they are made anew, not cleared.
void thread_census::forget_in_forked_copy() {
    gForkedInCall.store(gCallOwner.load() != 0);
    const int lastIdFile = gLastIdFile.exchange(-1);
    if (lastIdFile >= 0) {
        forget_own_descriptor(lastIdFile);
        ::close(lastIdFile);
    }
    thread_census &forked = census();
    if (forked.mTasks >= 0) {
        ::close(forked.mTasks);
    }
    new (&forked) thread_census();
    forked.mForkHandler = true;
    for (known_thread &known : gKnown) {
        known.thread.store(0);
        known.owner.store(0);
        known.ended.store(0);
        known.endedAtId.store(0);
    }
    gKnownInUse.store(0);
    gLooked.store(false);
    gProcess.store(0);
    gLastId.store(0);
}

} // namespace

void begin_owned_call(std::int64_t owner) noexcept {
    gForkedInCall.store(false, std::memory_order_relaxed);
    gCallStartTicks.store(boot_ticks_now(), std::memory_order_relaxed);
    gCallOwner.store(owner, std::memory_order_release);
}

void end_owned_call() noexcept { gCallOwner.store(0, std::memory_order_release); }

std::int64_t owned_call_under_way() noexcept { return gCallOwner.load(std::memory_order_acquire); }

void note_threads() noexcept { census().look(0, false); }

bool threads_listed() noexcept { return gLooked.load(std::memory_order_acquire); }

process_after_call adopt_threads_started_during_call(std::int64_t owner) noexcept {
    if (gForkedInCall.load(std::memory_order_relaxed)) {
        return process_after_call::forked_copy;
    }
    if (owner == 0) {
        return process_after_call::the_same;
    }
    return census().look(owner, false);
}

std::int64_t adopted_thread_owner(std::uint32_t thread) noexcept {
    const known_thread *slot = slot_of(thread);
    if (slot == nullptr) {
        return 0;
    }
    const std::int64_t owner = slot->owner.load(std::memory_order_acquire);
    return slot->thread.load(std::memory_order_acquire) == thread ? owner : 0;
}

bool is_program_thread(std::uint32_t thread) noexcept {
    if (!threads_listed()) {
        return true;
    }
    const known_thread *slot = slot_of(thread);
    if (slot == nullptr) {
        return false;
    }
    const thread_kind kind = slot->kind.load(std::memory_order_acquire);
    return slot->thread.load(std::memory_order_acquire) == thread && kind == thread_kind::program;
}

void note_started_thread(std::uint32_t thread, std::int64_t owner, bool program) noexcept {
    if (thread == 0) {
        return;
    }
    const thread_kind kind = owner != 0 ? thread_kind::owned : program ? thread_kind::program : thread_kind::nobodys;
    census().locked([&] {
        known_thread *slot = slot_of(thread);
        if (slot != nullptr && slot->ended.load(std::memory_order_relaxed) == 0) {
            slot->owner.store(owner, std::memory_order_release);
            slot->kind.store(kind, std::memory_order_release);
            return;
        }
        if (slot != nullptr) {
            // The id came back for this thread.
            slot->thread.store(0, std::memory_order_release);
        }
        add(thread, owner, kind);
    });
}

void note_started_thread_end(std::uint32_t thread) noexcept { note_end(thread); }

bool owner_has_live_threads(std::int64_t owner) noexcept {
    if (owner == 0) {
        return false;
    }
    const auto any = [owner] {
        bool found = false;
        const std::size_t inUse = gKnownInUse.load(std::memory_order_relaxed);
        for (std::size_t i = 0; i < inUse && !found; ++i) {
            found = gKnown[i].thread.load(std::memory_order_relaxed) != 0 &&
                    gKnown[i].kind.load(std::memory_order_relaxed) == thread_kind::owned &&
                    gKnown[i].owner.load(std::memory_order_relaxed) == owner &&
                    gKnown[i].ended.load(std::memory_order_relaxed) == 0;
        }
        return found;
    };
    bool found = false;
    census().locked([&] { found = any(); });
    if (!found) {
        return false;
    }
    // A thread may have ended since the last listing without telling it.
    census().look(0, true);
    census().locked([&] { found = any(); });
    return found;
}

} // namespace zorvant::platform
