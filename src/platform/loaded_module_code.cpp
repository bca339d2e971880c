#include "platform/loaded_module_code.h"

#include "platform/thread_census.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <string_view>
#include <utility>

namespace zorvant::platform {

namespace {

struct ObjectSpans {
    code_span span;
    code_span code;
    code_span data;
};

// Widens the span by the segment; an empty span takes the segment's.
void widen(code_span &span, std::uintptr_t begin, std::uintptr_t end) noexcept {
    if (span.empty()) {
        span = {begin, end};
        return;
    }
    span.begin = std::min(span.begin, begin);
    span.end = std::max(span.end, end);
}

ObjectSpans segmentSpans(const dl_phdr_info &info) noexcept {
    ObjectSpans spans;
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || segment.p_memsz == 0) {
            continue;
        }
        const std::uintptr_t first = info.dlpi_addr + segment.p_vaddr;
        widen(spans.span, first, first + segment.p_memsz);
        if ((segment.p_flags & PF_X) != 0) {
            widen(spans.code, first, first + segment.p_memsz);
        }
        if ((segment.p_flags & PF_W) != 0) {
            widen(spans.data, first, first + segment.p_memsz);
        }
    }
    return spans;
}

struct Listing {
    std::vector<loaded_object> objects;
    bool complete = true;
};

// No exception may leave the callback: the loader holds its lock while it runs.
int listObject(dl_phdr_info *info, std::size_t, void *data) noexcept {
    Listing &listing = *static_cast<Listing *>(data);
    try {
        const ObjectSpans spans = segmentSpans(*info);
        listing.objects.push_back(
            {info->dlpi_addr, info->dlpi_name != nullptr ? info->dlpi_name : "", spans.span, spans.code, spans.data});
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
    ObjectSpans spans;
};

int findObject(dl_phdr_info *info, std::size_t, void *data) {
    Search &search = *static_cast<Search *>(data);
    if (info->dlpi_addr != search.base || info->dlpi_name == nullptr ||
        std::strcmp(info->dlpi_name, search.name) != 0) {
        return 0;
    }
    search.spans = segmentSpans(*info);
    return 1;
}

ObjectSpans moduleSpans(void *handle) noexcept {
    link_map *map = nullptr;
    if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    Search search;
    search.base = map->l_addr;
    search.name = map->l_name;
    ::dl_iterate_phdr(findObject, &search);
    return search.spans;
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

std::vector<loaded_object> objects_loaded_since(const std::vector<loaded_object> &before) {
    // Modules that may not be unloaded pile up over a long scan, so the lists are not short.
    std::vector<ObjectKey> known;
    known.reserve(before.size());
    for (const loaded_object &object : before) {
        known.emplace_back(object.base, object.name);
    }
    std::sort(known.begin(), known.end());
    std::vector<loaded_object> added;
    for (loaded_object &object : list_loaded_objects()) {
        if (!object.span.empty() &&
            !std::binary_search(known.begin(), known.end(), ObjectKey(object.base, object.name))) {
            added.push_back(std::move(object));
        }
    }
    return added;
}

code_span module_code_span(void *handle) noexcept { return moduleSpans(handle).span; }

module_code record_loaded_module(void *handle, const std::vector<loaded_object> &brought_in, std::int64_t tag) {
    module_code code;
    code.tag = tag;
    // Allocated before anything is recorded, so that every record made is also handed back.
    code.parts.reserve(brought_in.size() + 1);
    const ObjectSpans own = moduleSpans(handle);
    if (const std::uint64_t record = record_module_code(own.span, tag, own.code, own.data)) {
        code.parts.push_back({record, own.span, true});
    }
    for (const loaded_object &object : brought_in) {
        if (object.span == own.span) {
            continue;
        }
        if (const std::uint64_t record = record_module_code(object.span, tag, object.code, object.data)) {
            code.parts.push_back({record, object.span, false});
        }
    }
    return code;
}

void keep_unloaded_module_reserved(const module_code &code) noexcept {
    bool codeReserved = false;
    for (const module_code::part &part : code.parts) {
        const code_reservation reservation = reserve_unloaded_code(part.record);
        codeReserved = codeReserved || reservation == code_reservation::reserved;
        if (reservation == code_reservation::still_mapped && !part.own) {
            record_no_module_code(part.span);
        }
    }
    // The code first: it is what a late jump needs, and the data is kept only with it.
    if (codeReserved && owner_has_live_threads(code.tag)) {
        for (const module_code::part &part : code.parts) {
            reserve_unloaded_data(part.record);
        }
    }
    release_data_of_ended_threads();
}

void release_data_of_ended_threads() noexcept { release_unloaded_data(&owner_has_live_threads); }

} // namespace zorvant::platform
