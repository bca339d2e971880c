#include "platform/loaded_module_code.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <string_view>
#include <utility>

namespace zorvant::platform {

namespace {

code_span segmentSpan(const dl_phdr_info &info) noexcept {
    std::uintptr_t begin = UINTPTR_MAX;
    std::uintptr_t end = 0;
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) {
            continue;
        }
        const std::uintptr_t first = info.dlpi_addr + segment.p_vaddr;
        begin = std::min(begin, first);
        end = std::max(end, first + segment.p_memsz);
    }
    return end > begin ? code_span{begin, end} : code_span{};
}

struct Listing {
    std::vector<loaded_object> objects;
    bool complete = true;
};

// No exception may leave the callback: the loader holds its lock while it runs.
int listObject(dl_phdr_info *info, std::size_t, void *data) noexcept {
    Listing &listing = *static_cast<Listing *>(data);
    try {
        listing.objects.push_back(
            {info->dlpi_addr, info->dlpi_name != nullptr ? info->dlpi_name : "", segmentSpan(*info)});
    } catch (const std::bad_alloc &) {
        listing.complete = false;
        return 1;
    }
    return 0;
}

using ObjectKey = std::pair<std::uintptr_t, std::string_view>;

struct Search {
    std::uintptr_t base = 0;
    const char *name = nullptr;
    code_span span;
};

int findObject(dl_phdr_info *info, std::size_t, void *data) {
    Search &search = *static_cast<Search *>(data);
    if (info->dlpi_addr != search.base || info->dlpi_name == nullptr ||
        std::strcmp(info->dlpi_name, search.name) != 0) {
        return 0;
    }
    search.span = segmentSpan(*info);
    return 1;
}

} // namespace

std::vector<loaded_object> list_loaded_objects() {
    Listing listing;
    ::dl_iterate_phdr(listObject, &listing);
    // A list with objects missing would make them look new later.
    if (!listing.complete) {
        throw std::bad_alloc();
    }
    return std::move(listing.objects);
}

std::vector<code_span> spans_loaded_since(const std::vector<loaded_object> &before) {
    // Modules that may not be unloaded pile up over a long scan, so the lists are not short.
    std::vector<ObjectKey> known;
    known.reserve(before.size());
    for (const loaded_object &object : before) {
        known.emplace_back(object.base, object.name);
    }
    std::sort(known.begin(), known.end());
    std::vector<code_span> added;
    for (const loaded_object &object : list_loaded_objects()) {
        if (!object.span.empty() &&
            !std::binary_search(known.begin(), known.end(), ObjectKey(object.base, object.name))) {
            added.push_back(object.span);
        }
    }
    return added;
}

code_span module_code_span(void *handle) noexcept {
    link_map *map = nullptr;
    if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    Search search;
    search.base = map->l_addr;
    search.name = map->l_name;
    ::dl_iterate_phdr(findObject, &search);
    return search.span;
}

module_code record_loaded_module(void *handle, const std::vector<code_span> &brought_in, std::int64_t tag) {
    module_code code;
    // Allocated before anything is recorded, so that every record made is also handed back.
    code.parts.reserve(brought_in.size() + 1);
    const code_span own = module_code_span(handle);
    if (const std::uint64_t record = record_module_code(own, tag)) {
        code.parts.push_back({record, own, true});
    }
    for (const code_span &span : brought_in) {
        if (span == own) {
            continue;
        }
        if (const std::uint64_t record = record_module_code(span, tag)) {
            code.parts.push_back({record, span, false});
        }
    }
    return code;
}

void keep_unloaded_module_reserved(const module_code &code) noexcept {
    for (const module_code::part &part : code.parts) {
        if (reserve_unloaded_code(part.record) == code_reservation::still_mapped && !part.own) {
            record_no_module_code(part.span);
        }
    }
}

} // namespace zorvant::platform
