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

// Per slot, what its record keeps after the unload and the pages it holds reserved of each; only the
// recording thread looks at them.
struct Reservation {
    code_span code;
    code_span data;
    code_span heldCode;
    code_span heldData;

    bool held() const { return !heldCode.empty() || !heldData.empty(); }
};

Reservation gReservations[kModuleCodeRanges];
std::size_t gCodeHeld = 0;
std::size_t gDataHeld = 0;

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

void unmap(code_span &held) noexcept {
    ::munmap(reinterpret_cast<void *>(held.begin), held.end - held.begin);
    held = {};
}

bool releaseData(std::size_t slot) noexcept {
    Reservation &reservation = gReservations[slot];
    if (reservation.heldData.empty()) {
        return false;
    }
    unmap(reservation.heldData);
    --gDataHeld;
    return true;
}

bool releaseReservation(std::size_t slot) noexcept {
    Reservation &reservation = gReservations[slot];
    if (!reservation.held()) {
        return false;
    }
    releaseData(slot);
    if (!reservation.heldCode.empty()) {
        unmap(reservation.heldCode);
        --gCodeHeld;
    }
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

// The part cut to the span; empty where they do not meet.
code_span cut(code_span part, code_span span) noexcept {
    part.begin = std::max(part.begin, span.begin);
    part.end = std::min(part.end, span.end);
    return part.empty() ? code_span{} : part;
}

std::uint64_t writeRange(code_span span, std::int64_t tag, code_span code, code_span data) noexcept {
    const std::uint64_t index = gRecorded.load(std::memory_order_relaxed);
    const std::size_t slot = index % kModuleCodeRanges;
    // The record this one overwrites no longer names anybody, so its reservation would only cost
    // address space.
    releaseReservation(slot);
    gReservations[slot].code = code;
    gReservations[slot].data = data;
    writeSlot(slot, span, tag);
    gRecorded.store(index + 1, std::memory_order_release);
    return index + 1;
}

// The slot of a record the ring still holds, or kModuleCodeRanges.
std::size_t slotOf(std::uint64_t record) noexcept {
    const std::uint64_t recorded = gRecorded.load(std::memory_order_relaxed);
    if (record == 0 || record > recorded || recorded - record >= kModuleCodeRanges) {
        return kModuleCodeRanges;
    }
    return (record - 1) % kModuleCodeRanges;
}

// The whole pages that hold the span.
code_span pagesOf(code_span span) noexcept {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    return {span.begin / page * page, (span.end + page - 1) / page * page};
}

// Gives back the reservations of the oldest records before the one of that index, at most count of
// them; how many records' it gave back.
std::size_t releaseOldestBefore(std::uint64_t before, std::size_t count) noexcept {
    const std::uint64_t recorded = gRecorded.load(std::memory_order_relaxed);
    const std::uint64_t oldest = recorded > kModuleCodeRanges ? recorded - kModuleCodeRanges : 0;
    std::size_t released = 0;
    for (std::uint64_t index = oldest; index < before && released < count && gCodeHeld + gDataHeld > 0; ++index) {
        if (releaseReservation(index % kModuleCodeRanges)) {
            ++released;
        }
    }
    return released;
}

// Maps the pages inaccessible where nothing is mapped; while that finds no room, gives back the
// reservations of the oldest records before the one of that index, one, then two, four and so on
// (under a limit the newest unloaded code is the likelier to be jumped into), and tries again.
code_reservation reservePages(code_span pages, std::uint64_t before) noexcept {
    void *wanted = reinterpret_cast<void *>(pages.begin);
    for (std::size_t release = 1;; release *= 2) {
        // MAP_FIXED_NOREPLACE never takes over a mapping: where the library is still mapped, or
        // something else has been mapped since, the call fails and nothing changes.
        void *reserved = ::mmap(wanted, pages.end - pages.begin, PROT_NONE,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
        if (reserved == wanted) {
            return code_reservation::reserved;
        }
        if (reserved != MAP_FAILED) {
            // A kernel that does not know the flag took the address as a hint only.
            ::munmap(reserved, pages.end - pages.begin);
            return code_reservation::not_reserved;
        }
        if (errno == EEXIST) {
            return code_reservation::still_mapped;
        }
        if (errno != ENOMEM || releaseOldestBefore(before, release) == 0) {
            return code_reservation::not_reserved;
        }
    }
}

} // namespace

std::uint64_t record_module_code(code_span span, std::int64_t tag) noexcept {
    return record_module_code(span, tag, span);
}

std::uint64_t record_module_code(code_span span, std::int64_t tag, code_span code) noexcept {
    return record_module_code(span, tag, code, {});
}

std::uint64_t record_module_code(code_span span, std::int64_t tag, code_span code, code_span data) noexcept {
    if (span.empty() || tag <= 0) {
        return 0;
    }
    return writeRange(span, tag, cut(code, span), cut(data, span));
}

void record_no_module_code(code_span span) noexcept {
    if (!span.empty()) {
        writeRange(span, kNoModule, {}, {});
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
    const std::size_t slot = slotOf(record);
    if (slot == kModuleCodeRanges) {
        return code_reservation::not_reserved;
    }
    Reservation &reservation = gReservations[slot];
    if (!reservation.heldCode.empty()) {
        return code_reservation::reserved;
    }
    const CodeRange &range = gRanges[slot];
    const std::int64_t tag = range.tag.load(std::memory_order_relaxed);
    if (tag <= 0) {
        return code_reservation::not_reserved;
    }
    const code_span code = reservation.code;
    const code_span pages = pagesOf(code);
    const code_reservation result =
        code.empty() ? code_reservation::not_reserved : reservePages(pages, gRecorded.load(std::memory_order_relaxed));
    if (result == code_reservation::still_mapped) {
        return result;
    }
    // The library is gone: where its data was, anything may be mapped from now on.
    if (range.begin.load(std::memory_order_relaxed) != code.begin ||
        range.end.load(std::memory_order_relaxed) != code.end) {
        writeSlot(slot, code, tag);
    }
    if (result == code_reservation::reserved) {
        reservation.heldCode = pages;
        ++gCodeHeld;
    }
    return result;
}

code_reservation reserve_unloaded_data(std::uint64_t record) noexcept {
    const std::size_t slot = slotOf(record);
    if (slot == kModuleCodeRanges) {
        return code_reservation::not_reserved;
    }
    Reservation &reservation = gReservations[slot];
    if (!reservation.heldData.empty()) {
        return code_reservation::reserved;
    }
    if (reservation.heldCode.empty() || reservation.data.empty()) {
        return code_reservation::not_reserved;
    }
    code_span pages = pagesOf(reservation.data);
    // A page the code shares with the data is held by the code's reservation already.
    const code_span code = reservation.heldCode;
    if (pages.begin < code.end && pages.end > code.begin) {
        if (pages.begin >= code.begin) {
            pages.begin = code.end;
        } else {
            pages.end = code.begin;
        }
    }
    if (pages.empty()) {
        return code_reservation::not_reserved;
    }
    // Under a limit older reservations make room, never this record's code: the data is kept only
    // with it.
    const code_reservation result = reservePages(pages, record - 1);
    if (result == code_reservation::reserved) {
        reservation.heldData = pages;
        ++gDataHeld;
    }
    return result;
}

std::size_t release_unloaded_data(bool (*keep)(std::int64_t tag) noexcept) noexcept {
    if (gDataHeld == 0) {
        return 0;
    }
    const std::uint64_t recorded = gRecorded.load(std::memory_order_relaxed);
    const std::uint64_t oldest = recorded > kModuleCodeRanges ? recorded - kModuleCodeRanges : 0;
    std::size_t released = 0;
    std::int64_t askedTag = 0;
    bool kept = false;
    for (std::uint64_t index = oldest; index < recorded && gDataHeld > 0; ++index) {
        const std::size_t slot = index % kModuleCodeRanges;
        if (gReservations[slot].heldData.empty()) {
            continue;
        }
        const std::int64_t tag = gRanges[slot].tag.load(std::memory_order_relaxed);
        if (tag != askedTag) {
            askedTag = tag;
            kept = keep(tag);
        }
        if (!kept && releaseData(slot)) {
            ++released;
        }
    }
    return released;
}

std::size_t release_oldest_reservations(std::size_t count) noexcept {
    return releaseOldestBefore(gRecorded.load(std::memory_order_relaxed), count);
}

std::size_t reserved_code_spans() noexcept { return gCodeHeld; }

std::size_t reserved_data_spans() noexcept { return gDataHeld; }

} // namespace zorvant::platform
