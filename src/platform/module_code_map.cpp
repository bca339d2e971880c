#include "platform/module_code_map.h"

#include <algorithm>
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
// the slot, never waits (it may have interrupted the writer on the writer's own thread). The bounds
// and the tag are stored with release and loaded with acquire: a reader that sees any of them new
// sees the odd version after it. On x86 these cost what plain stores and loads do; fences would order
// the same, but ThreadSanitizer does not follow fences.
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

// Per slot, the code its record keeps after the unload and the pages it holds reserved; only the
// recording thread looks at them.
struct Reservation {
    code_span code;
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
    copy.begin = range.begin.load(std::memory_order_acquire);
    copy.end = range.end.load(std::memory_order_acquire);
    copy.tag = range.tag.load(std::memory_order_acquire);
    return range.version.load(std::memory_order_relaxed) == version;
}

bool releaseReservation(std::size_t slot) noexcept {
    Reservation &reservation = gReservations[slot];
    if (!reservation.held()) {
        return false;
    }
    ::munmap(reinterpret_cast<void *>(reservation.begin), reservation.end - reservation.begin);
    reservation.begin = 0;
    reservation.end = 0;
    --gReservationsHeld;
    return true;
}

void writeSlot(std::size_t slot, code_span span, std::int64_t tag) noexcept {
    CodeRange &range = gRanges[slot];
    const std::uint64_t version = range.version.load(std::memory_order_relaxed);
    range.version.store(version + 1, std::memory_order_relaxed);
    range.begin.store(span.begin, std::memory_order_release);
    range.end.store(span.end, std::memory_order_release);
    range.tag.store(tag, std::memory_order_release);
    range.version.store(version + 2, std::memory_order_release);
}

std::uint64_t writeRange(code_span span, std::int64_t tag, code_span code) noexcept {
    const std::uint64_t index = gRecorded.load(std::memory_order_relaxed);
    const std::size_t slot = index % kModuleCodeRanges;
    // The record this one overwrites no longer names anybody, so its reservation would only cost
    // address space.
    releaseReservation(slot);
    gReservations[slot].code = code;
    writeSlot(slot, span, tag);
    gRecorded.store(index + 1, std::memory_order_release);
    return index + 1;
}

} // namespace

std::uint64_t record_module_code(code_span span, std::int64_t tag) noexcept {
    return record_module_code(span, tag, span);
}

std::uint64_t record_module_code(code_span span, std::int64_t tag, code_span code) noexcept {
    if (span.empty() || tag <= 0) {
        return 0;
    }
    code.begin = std::max(code.begin, span.begin);
    code.end = std::min(code.end, span.end);
    return writeRange(span, tag, code.empty() ? code_span{} : code);
}

void record_no_module_code(code_span span) noexcept {
    if (!span.empty()) {
        writeRange(span, kNoModule, {});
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
    Reservation &reservation = gReservations[slot];
    if (reservation.held()) {
        return code_reservation::reserved;
    }
    const CodeRange &range = gRanges[slot];
    const std::int64_t tag = range.tag.load(std::memory_order_relaxed);
    if (tag <= 0) {
        return code_reservation::not_reserved;
    }
    const code_span code = reservation.code;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = code.begin / page * page;
    const std::uintptr_t end = (code.end + page - 1) / page * page;
    void *wanted = reinterpret_cast<void *>(begin);
    bool stillMapped = false;
    const room_attempt result = code.empty() ? room_attempt::failed : retry_releasing_oldest_reservations([&] {
        // MAP_FIXED_NOREPLACE never takes over a mapping: where the library is still mapped, or
        // something else has been mapped since, the call fails and nothing changes.
        void *reserved = ::mmap(wanted, end - begin, PROT_NONE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
        if (reserved == wanted) {
            return room_attempt::done;
        }
        if (reserved != MAP_FAILED) {
            // A kernel that does not know the flag took the address as a hint only.
            ::munmap(reserved, end - begin);
            return room_attempt::failed;
        }
        stillMapped = errno == EEXIST;
        return errno == ENOMEM ? room_attempt::no_room : room_attempt::failed;
    });
    if (stillMapped) {
        return code_reservation::still_mapped;
    }
    // The library is gone: where its data was, anything may be mapped from now on.
    if (range.begin.load(std::memory_order_relaxed) != code.begin ||
        range.end.load(std::memory_order_relaxed) != code.end) {
        writeSlot(slot, code, tag);
    }
    if (result != room_attempt::done) {
        return code_reservation::not_reserved;
    }
    reservation.begin = begin;
    reservation.end = end;
    ++gReservationsHeld;
    return code_reservation::reserved;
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
