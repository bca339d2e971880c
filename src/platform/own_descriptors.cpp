#include "platform/own_descriptors.h"

#include "platform/file_identity.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

struct noted_descriptor {
    // Atomic for close_own_descriptors, which a forked child runs without the lock: the thread that
    // held it may not exist in the child.
    std::atomic<int> descriptor{-1};
    // Standard output and error: the copy they are put back from.
    std::atomic<int> kept{-1};
    file_identity file;
    bool checked = true;
};

std::mutex gMutex;
noted_descriptor gNoted[kMostOwnDescriptors];

bool is_standard(int descriptor) noexcept { return descriptor == 1 || descriptor == 2; }

// A copy of the descriptor high above those a program opens one after another, so that a plug-in
// that closes the few it opened itself does not close it too.
int keep_copy(int descriptor) noexcept {
    rlimit limit{};
    int floor = 3;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? 4096 : limit.rlim_cur;
        floor = static_cast<int>(soft < 4096 ? soft * 3 / 4 : 3072);
    }
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, floor < 3 ? 3 : floor);
    return copy >= 0 ? copy : ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
}

// Puts /dev/null where the descriptor is, or closes it when no descriptor is left for that: whatever
// file plug-in code put there gets nothing more of the program's.
void put_out_of_use(int descriptor) noexcept {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) {
        ::close(descriptor);
        return;
    }
    // A closed descriptor may be the lowest free one, which the open took.
    if (null != descriptor) {
        ::dup3(null, descriptor, O_CLOEXEC);
        ::close(null);
    }
}

noted_descriptor *find_locked(int descriptor) noexcept {
    for (noted_descriptor &noted : gNoted) {
        if (noted.descriptor.load(std::memory_order_relaxed) == descriptor) {
            return &noted;
        }
    }
    return nullptr;
}

} // namespace

bool note_own_descriptor(int descriptor, bool checked) noexcept {
    const std::optional<file_identity> file = identity_of_descriptor(descriptor);
    if (!file) {
        return false;
    }
    const std::lock_guard lock(gMutex);
    noted_descriptor *noted = find_locked(descriptor);
    if (noted == nullptr) {
        noted = find_locked(-1);
    }
    if (noted == nullptr) {
        return false;
    }
    if (is_standard(descriptor)) {
        const int old = noted->kept.exchange(keep_copy(descriptor));
        if (old >= 0) {
            ::close(old);
        }
    } else {
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
    noted->file = *file;
    noted->checked = checked;
    noted->descriptor.store(descriptor);
    return true;
}

void forget_own_descriptor(int descriptor) noexcept {
    if (descriptor < 0) {
        return;
    }
    const std::lock_guard lock(gMutex);
    if (noted_descriptor *noted = find_locked(descriptor)) {
        noted->descriptor.store(-1);
        const int kept = noted->kept.exchange(-1);
        if (kept >= 0) {
            ::close(kept);
        }
    }
}

int changed_own_descriptor() noexcept {
    const std::lock_guard lock(gMutex);
    int first = -1;
    for (noted_descriptor &noted : gNoted) {
        const int descriptor = noted.descriptor.load(std::memory_order_relaxed);
        if (descriptor < 0 || !noted.checked) {
            continue;
        }
        if (descriptor_names(descriptor, noted.file)) {
            continue;
        }
        // The copy is looked at only when it is needed: one that plug-in code closed or took over (it
        // stands far above the numbers plug-ins use) makes the stream's change one that is lost.
        if (is_standard(descriptor)) {
            const int kept = noted.kept.load(std::memory_order_relaxed);
            if (descriptor_names(kept, noted.file) && ::dup2(kept, descriptor) == descriptor) {
                continue;
            }
        }
        put_out_of_use(descriptor);
        if (first == -1) {
            first = descriptor;
        }
    }
    return first;
}

void close_own_descriptors() noexcept {
    for (noted_descriptor &noted : gNoted) {
        const int descriptor = noted.descriptor.exchange(-1);
        if (descriptor >= 0 && !is_standard(descriptor)) {
            ::close(descriptor);
        }
        const int kept = noted.kept.exchange(-1);
        if (kept >= 0) {
            ::close(kept);
        }
    }
}

void close_own_descriptors_in_forked_children() noexcept {
    static std::atomic<bool> registered{false};
    if (!registered.exchange(true)) {
        ::pthread_atfork(nullptr, nullptr, &close_own_descriptors);
    }
}

} // namespace zorvant::platform
