#pragma once
// What the code map's tests ask of the address space: whether anything is mapped in a span, and
// spans where nothing is, as unloaded libraries leave them.

#include "platform/module_code_map.h"

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace zrv_test {

inline std::uintptr_t pageSize() { return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)); }

// Whether any page of the span is mapped: a mapping that may not replace one fails there.
inline bool anyPageMapped(zorvant::platform::code_span span) {
    const std::uintptr_t page = pageSize();
    for (std::uintptr_t address = span.begin / page * page; address < span.end; address += page) {
        void *probe = ::mmap(reinterpret_cast<void *>(address), page, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (probe == MAP_FAILED) {
            if (errno == EEXIST) {
                return true;
            }
            continue;
        }
        ::munmap(probe, page);
    }
    return false;
}

// Distinct spans of the given size where nothing is mapped; fewer when the system has no room.
inline std::vector<zorvant::platform::code_span> freeSpans(std::size_t count, std::size_t bytes) {
    const std::size_t size = (bytes + pageSize() - 1) / pageSize() * pageSize();
    std::vector<zorvant::platform::code_span> spans;
    for (std::size_t i = 0; i < count; ++i) {
        void *area = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (area != MAP_FAILED) {
            const auto begin = reinterpret_cast<std::uintptr_t>(area);
            spans.push_back({begin, begin + size});
        }
    }
    for (const zorvant::platform::code_span &span : spans) {
        ::munmap(reinterpret_cast<void *>(span.begin), size);
    }
    return spans;
}

} // namespace zrv_test
