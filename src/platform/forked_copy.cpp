#include "platform/forked_copy.h"

#include <atomic>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

std::atomic<pid_t> gOriginal{0};
// One in the original; the kernel gives a copy a page of zeros in its place.
std::atomic<const volatile unsigned char *> gMarker{nullptr};

} // namespace

void note_original_process() noexcept {
    pid_t none = 0;
    if (gOriginal.load() != 0 || !gOriginal.compare_exchange_strong(none, ::getpid())) {
        return;
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::size_t size = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
    void *page = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        return;
    }
    if (::madvise(page, size, MADV_WIPEONFORK) != 0) {
        ::munmap(page, size);
        return;
    }
    volatile unsigned char *marker = static_cast<volatile unsigned char *>(page);
    *marker = 1;
    gMarker.store(marker);
}

bool original_process_noted() noexcept { return gOriginal.load() != 0; }

bool in_copy_of_original_process() noexcept {
    const pid_t original = gOriginal.load();
    if (original == 0) {
        return false;
    }
    const volatile unsigned char *marker = gMarker.load();
    return marker != nullptr ? *marker == 0 : ::getpid() != original;
}

} // namespace zorvant::platform
