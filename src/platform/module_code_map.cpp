#include "platform/module_code_map.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

// Read by fault handlers while the loading thread may be writing a slot: the tag is cleared before
// the bounds change and set after, and a reader that sees the tag change under it passes the slot.
struct CodeRange {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::int64_t> tag{0};
};

CodeRange gRanges[kModuleCodeRanges];
std::atomic<std::uint64_t> gRecorded{0};

struct Search {
    std::uintptr_t base = 0;
    const char *name = nullptr;
    code_span span;
};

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
    range.tag.store(0, std::memory_order_release);
    range.begin.store(span.begin, std::memory_order_relaxed);
    range.end.store(span.end, std::memory_order_relaxed);
    range.tag.store(tag, std::memory_order_release);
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
        const CodeRange &range = gRanges[(index - 1) % kModuleCodeRanges];
        const std::int64_t tag = range.tag.load(std::memory_order_acquire);
        if (tag == 0) {
            continue;
        }
        const bool inside =
            at >= range.begin.load(std::memory_order_relaxed) && at < range.end.load(std::memory_order_relaxed);
        if (inside && range.tag.load(std::memory_order_acquire) == tag) {
            return tag;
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
