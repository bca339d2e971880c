#include "platform/thread_census.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorvant::platform {

namespace {

// The owners of adopted threads by kernel thread id, for the thread itself to read in a signal
// handler: no lock. A slot is filled owner first and emptied id first.
struct adopted_thread {
    std::atomic<std::uint32_t> thread{0};
    std::atomic<std::int64_t> owner{0};
};
adopted_thread gAdopted[kMaxAdoptedThreads];
// Slots at and above this one were never used.
std::atomic<std::size_t> gAdoptedInUse{0};

std::int64_t owner_in_table(std::uint32_t thread) noexcept {
    const std::size_t inUse = gAdoptedInUse.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < inUse; ++i) {
        if (gAdopted[i].thread.load(std::memory_order_acquire) == thread) {
            const std::int64_t owner = gAdopted[i].owner.load(std::memory_order_acquire);
            if (gAdopted[i].thread.load(std::memory_order_acquire) == thread) {
                return owner;
            }
        }
    }
    return 0;
}

// A thread dies with its tag; an id the census no longer lists may come back for another thread.
void forget_adopted_threads_not_in(const std::vector<std::uint32_t> &alive) noexcept {
    const std::size_t inUse = gAdoptedInUse.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < inUse; ++i) {
        const std::uint32_t thread = gAdopted[i].thread.load(std::memory_order_relaxed);
        if (thread != 0 && !std::binary_search(alive.begin(), alive.end(), thread)) {
            gAdopted[i].thread.store(0, std::memory_order_release);
            gAdopted[i].owner.store(0, std::memory_order_release);
        }
    }
}

// A thread keeps the owner it has: the one it told itself, or the call it was born in.
void adopt(std::uint32_t thread, std::int64_t owner) noexcept {
    if (owner_in_table(thread) != 0) {
        return;
    }
    const std::size_t inUse = gAdoptedInUse.load(std::memory_order_relaxed);
    std::size_t slot = 0;
    while (slot < inUse && gAdopted[slot].thread.load(std::memory_order_relaxed) != 0) {
        ++slot;
    }
    if (slot == kMaxAdoptedThreads) {
        return;
    }
    gAdopted[slot].owner.store(owner, std::memory_order_release);
    gAdopted[slot].thread.store(thread, std::memory_order_release);
    if (slot == inUse) {
        gAdoptedInUse.store(inUse + 1, std::memory_order_release);
    }
}

// The threads of the process as /proc/self/task lists them, through a descriptor kept open: its
// link count (two and one per thread) says, with one system call, whether their number changed since
// they were last listed.
class thread_census {
public:
    // Runs the step under the census's lock; what the step lists stays for the next comparison.
    template <typename Step> void update(const Step &step) noexcept {
        while (mBusy.test_and_set(std::memory_order_acquire)) {
        }
        nlink_t links = 0;
        if (read_links(links) && links != mListedLinks && list(mListing)) {
            step(mKnown, mListing);
            mKnown.swap(mListing);
            mListedLinks = links;
        }
        mBusy.clear(std::memory_order_release);
    }

    bool listed() const noexcept { return mListedLinks != 0; }

    // Runs the step under the census's lock, without listing.
    template <typename Step> void locked(const Step &step) noexcept {
        while (mBusy.test_and_set(std::memory_order_acquire)) {
        }
        step();
        mBusy.clear(std::memory_order_release);
    }

private:
    bool read_links(nlink_t &links) noexcept {
        struct stat status {};
        if (mDescriptor < 0 || ::fstat(mDescriptor, &status) != 0 || status.st_dev != mDevice ||
            status.st_ino != mInode) {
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
            if (mDescriptor < 0 && !mForgetInForkedCopy) {
                mForgetInForkedCopy = ::pthread_atfork(nullptr, nullptr, &forget_in_forked_copy) == 0;
            }
            mDescriptor = descriptor;
            mDevice = status.st_dev;
            mInode = status.st_ino;
        }
        links = status.st_nlink;
        return true;
    }

    bool list(std::vector<std::uint32_t> &threads) noexcept {
        // More threads than the kernel allows by default are not listed.
        constexpr std::size_t kMaxListed = 1 << 22;
        threads.clear();
        if (::lseek(mDescriptor, 0, SEEK_SET) != 0) {
            return false;
        }
        try {
            alignas(dirent64) char buffer[16384];
            for (;;) {
                const ssize_t length = ::getdents64(mDescriptor, buffer, sizeof buffer);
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

    // A forked copy has threads of its own, and the descriptor names its parent's.
    static void forget_in_forked_copy();

    std::atomic_flag mBusy = ATOMIC_FLAG_INIT;
    bool mForgetInForkedCopy = false;
    int mDescriptor = -1;
    dev_t mDevice = 0;
    ino_t mInode = 0;
    nlink_t mListedLinks = 0;
    std::vector<std::uint32_t> mKnown;
    std::vector<std::uint32_t> mListing;
};

thread_census gCensus;

void thread_census::forget_in_forked_copy() {
    gCensus.mBusy.clear();
    gCensus.mDescriptor = -1;
    gCensus.mListedLinks = 0;
    gCensus.mKnown.clear();
    for (adopted_thread &adopted : gAdopted) {
        adopted.thread.store(0);
        adopted.owner.store(0);
    }
    gAdoptedInUse.store(0);
}

} // namespace

void note_threads() noexcept {
    gCensus.update([](const std::vector<std::uint32_t> &, const std::vector<std::uint32_t> &now) {
        forget_adopted_threads_not_in(now);
    });
}

bool threads_listed() noexcept { return gCensus.listed(); }

void adopt_threads_started_during_call(std::int64_t owner) noexcept {
    if (owner == 0) {
        return;
    }
    gCensus.update([owner](const std::vector<std::uint32_t> &before, const std::vector<std::uint32_t> &now) {
        forget_adopted_threads_not_in(now);
        if (before.empty()) {
            // Never listed before the call: which threads are new cannot be told.
            return;
        }
        auto known = before.begin();
        for (const std::uint32_t thread : now) {
            while (known != before.end() && *known < thread) {
                ++known;
            }
            if (known == before.end() || *known != thread) {
                adopt(thread, owner);
            }
        }
    });
}

std::int64_t adopted_thread_owner(std::uint32_t thread) noexcept {
    return gAdoptedInUse.load(std::memory_order_acquire) == 0 ? 0 : owner_in_table(thread);
}

void note_owned_thread(std::uint32_t thread, std::int64_t owner) noexcept {
    if (owner == 0 || thread == 0) {
        return;
    }
    gCensus.locked([&] { adopt(thread, owner); });
}

bool owner_has_live_threads(std::int64_t owner) noexcept {
    const auto listed = [owner] {
        bool found = false;
        gCensus.locked([&] {
            const std::size_t inUse = gAdoptedInUse.load(std::memory_order_relaxed);
            for (std::size_t i = 0; i < inUse && !found; ++i) {
                found = gAdopted[i].thread.load(std::memory_order_relaxed) != 0 &&
                        gAdopted[i].owner.load(std::memory_order_relaxed) == owner;
            }
        });
        return found;
    };
    // Noting the threads only forgets those that ended: an owner not listed now has none, and is
    // told so without a system call, as most modules are after their unload.
    if (owner == 0 || !listed()) {
        return false;
    }
    note_threads();
    return listed();
}

} // namespace zorvant::platform
