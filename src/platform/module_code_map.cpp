#include "platform/module_code_map.h"

#include <atomic>
#include <cerrno>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

// The tag of a record that says its span is no module's code.
constexpr std::int64_t kNoModule = std::numeric_limits<std::int64_t>::min();

// A sequence lock per slot, read by fault handlers while the loading thread may be writing it: the
// version is odd while the slot is written, and a reader that sees it odd or changed under it passes
// the slot, never waits (it may have interrupted the writer on the writer's own thread). The fences
// order the plain stores and loads of the bounds and the tag against the version on machines that
// reorder them (anything but x86).
struct CodeRange {
    std::atomic<std::uint64_t> version{0};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::int64_t> tag{0};
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<std::uintptr_t>::is_always_lock_free &&
                  std::atomic<std::int64_t>::is_always_lock_free,
              "a fault handler may only read lock-free atomics");

struct RangeCopy {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::int64_t tag = 0;
};

CodeRange gRanges[kModuleCodeRanges];
std::atomic<std::uint64_t> gRecorded{0};

// The pages each slot's record keeps reserved; only the recording thread looks at them.
struct Reservation {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool held() const { return end > begin; }
};

Reservation gReservations[kModuleCodeRanges];
std::size_t gReservationsHeld = 0;

bool readRange(const CodeRange &range, RangeCopy &copy) noexcept {
    const std::uint64_t version = range.version.load(std::memory_order_acquire);
    if ((version & 1) != 0) {
        return false;
    }
    copy.begin = range.begin.load(std::memory_order_relaxed);
    copy.end = range.end.load(std::memory_order_relaxed);
    copy.tag = range.tag.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return range.version.load(std::memory_order_relaxed) == version;
}

bool releaseReservation(std::size_t slot) noexcept {
    Reservation &reservation = gReservations[slot];
    if (!reservation.held()) {
        return false;
    }
    ::munmap(reinterpret_cast<void *>(reservation.begin), reservation.end - reservation.begin);
    reservation = {};
    --gReservationsHeld;
    return true;
}

std::uint64_t writeRange(code_span span, std::int64_t tag) noexcept {
    const std::uint64_t index = gRecorded.load(std::memory_order_relaxed);
    const std::size_t slot = index % kModuleCodeRanges;
    // The record this one overwrites no longer names anybody, so its reservation would only cost
    // address space.
    releaseReservation(slot);
    CodeRange &range = gRanges[slot];
    const std::uint64_t version = range.version.load(std::memory_order_relaxed);
    range.version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    range.begin.store(span.begin, std::memory_order_relaxed);
    range.end.store(span.end, std::memory_order_relaxed);
    range.tag.store(tag, std::memory_order_relaxed);
    range.version.store(version + 2, std::memory_order_release);
    gRecorded.store(index + 1, std::memory_order_release);
    return index + 1;
}

} // namespace

std::uint64_t record_module_code(code_span span, std::int64_t tag) noexcept {
    if (span.empty() || tag <= 0) {
        return 0;
    }
    return writeRange(span, tag);
}

void record_no_module_code(code_span span) noexcept {
    if (!span.empty()) {
        writeRange(span, kNoModule);
    }
}

std::int64_t module_code_tag(const void *address) noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (at == 0) {
        return 0;
    }
    const std::uint64_t recorded = gRecorded.load(std::memory_order_acquire);
    const std::uint64_t oldest = recorded > kModuleCodeRanges ? recorded - kModuleCodeRanges : 0;
    for (std::uint64_t index = recorded; index > oldest; --index) {
        RangeCopy range;
        if (!readRange(gRanges[(index - 1) % kModuleCodeRanges], range) || range.tag == 0) {
            continue;
        }
        if (at >= range.begin && at < range.end) {
            return range.tag > 0 ? range.tag : 0;
        }
    }
    return 0;
}

code_reservation reserve_unloaded_code(std::uint64_t record) noexcept {
    const std::uint64_t recorded = gRecorded.load(std::memory_order_relaxed);
    if (record == 0 || record > recorded || recorded - record >= kModuleCodeRanges) {
        return code_reservation::not_reserved;
    }
    const std::size_t slot = (record - 1) % kModuleCodeRanges;
    if (gReservations[slot].held()) {
        return code_reservation::reserved;
    }
    const CodeRange &range = gRanges[slot];
    if (range.tag.load(std::memory_order_relaxed) <= 0) {
        return code_reservation::not_reserved;
    }
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = range.begin.load(std::memory_order_relaxed) / page * page;
    const std::uintptr_t end = (range.end.load(std::memory_order_relaxed) + page - 1) / page * page;
    void *wanted = reinterpret_cast<void *>(begin);
    for (std::size_t release = 1;; release *= 2) {
        // MAP_FIXED_NOREPLACE never takes over a mapping: where the library is still mapped, or
        // something else has been mapped since, the call fails and nothing changes.
        void *reserved = ::mmap(wanted, end - begin, PROT_NONE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
        if (reserved == wanted) {
            gReservations[slot] = {begin, end};
            ++gReservationsHeld;
            return code_reservation::reserved;
        }
        if (reserved != MAP_FAILED) {
            // A kernel that does not know the flag took the address as a hint only.
            ::munmap(reserved, end - begin);
            return code_reservation::not_reserved;
        }
        if (errno == EEXIST) {
            return code_reservation::still_mapped;
        }
        // Under an address-space limit the newest unloaded code is the likelier to be jumped into.
        if (errno != ENOMEM || release_oldest_reservations(release) == 0) {
            return code_reservation::not_reserved;
        }
    }
}

std::size_t release_oldest_reservations(std::size_t count) noexcept {
    const std::uint64_t recorded = gRecorded.load(std::memory_order_relaxed);
    const std::uint64_t oldest = recorded > kModuleCodeRanges ? recorded - kModuleCodeRanges : 0;
    std::size_t released = 0;
    for (std::uint64_t index = oldest; index < recorded && released < count && gReservationsHeld > 0; ++index) {
        if (releaseReservation(index % kModuleCodeRanges)) {
            ++released;
        }
    }
    return released;
}

std::size_t reserved_code_spans() noexcept { return gReservationsHeld; }

} // namespace zorvant::platform
