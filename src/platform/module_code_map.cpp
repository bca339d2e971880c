#include "platform/module_code_map.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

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

struct Search {
    std::uintptr_t base = 0;
    const char *name = nullptr;
    code_span span;
};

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

int findSpan(dl_phdr_info *info, std::size_t, void *data) {
    Search &search = *static_cast<Search *>(data);
    if (info->dlpi_addr != search.base || info->dlpi_name == nullptr ||
        std::strcmp(info->dlpi_name, search.name) != 0) {
        return 0;
    }
    std::uintptr_t begin = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) {
            continue;
        }
        const std::uintptr_t first = info->dlpi_addr + segment.p_vaddr;
        begin = first < begin ? first : begin;
        end = first + segment.p_memsz > end ? first + segment.p_memsz : end;
    }
    if (end > begin) {
        search.span = {begin, end};
    }
    return 1;
}

} // namespace

code_span module_code_span(void *handle) noexcept {
    link_map *map = nullptr;
    if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    Search search;
    search.base = map->l_addr;
    search.name = map->l_name;
    ::dl_iterate_phdr(findSpan, &search);
    return search.span;
}

void record_module_code(code_span span, std::int64_t tag) noexcept {
    if (span.empty() || tag == 0) {
        return;
    }
    const std::uint64_t index = gRecorded.load(std::memory_order_relaxed);
    CodeRange &range = gRanges[index % kModuleCodeRanges];
    const std::uint64_t version = range.version.load(std::memory_order_relaxed);
    range.version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    range.begin.store(span.begin, std::memory_order_relaxed);
    range.end.store(span.end, std::memory_order_relaxed);
    range.tag.store(tag, std::memory_order_relaxed);
    range.version.store(version + 2, std::memory_order_release);
    gRecorded.store(index + 1, std::memory_order_release);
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
            return range.tag;
        }
    }
    return 0;
}

void reserve_unloaded_span(code_span span) noexcept {
    if (span.empty()) {
        return;
    }
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = span.begin / page * page;
    const std::uintptr_t end = (span.end + page - 1) / page * page;
    void *wanted = reinterpret_cast<void *>(begin);
    // MAP_FIXED_NOREPLACE never takes over a mapping: where the library is still mapped, or something
    // else has been mapped since, the call fails and nothing changes.
    void *reserved = ::mmap(wanted, end - begin, PROT_NONE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (reserved != MAP_FAILED && reserved != wanted) {
        // A kernel that does not know the flag took the address as a hint only.
        ::munmap(reserved, end - begin);
    }
}

} // namespace zorvant::platform
