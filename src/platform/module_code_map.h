#pragma once
// Which loaded library's code an address lies in, for a fault handler that must tell whose code
// faulted. A library's span (its mapped segments) is recorded when it is loaded, under a tag of the
// caller's, and stays recorded after the library is unloaded: a thread it started, or a handler it
// left registered, may still jump there. So that such a jump cannot run the code of a library loaded
// later into the same addresses, the span of an unloaded library can be kept reserved. Where recorded
// spans overlap the newer one wins; the newest kModuleCodeRanges spans are kept.

#include <cstddef>
#include <cstdint>

namespace zorvant::platform {

inline constexpr std::size_t kModuleCodeRanges = 4096;

struct code_span {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool empty() const { return end <= begin; }
};

// The span of the library that dlopen gave the handle; empty when it is not among the loaded objects.
code_span module_code_span(void *handle) noexcept;

// Records the span under the tag (not 0). Called by one thread.
void record_module_code(code_span span, std::int64_t tag) noexcept;

// The tag of the newest recorded span that holds the address; 0 when none does. Safe in a signal
// handler, on any thread.
std::int64_t module_code_tag(const void *address) noexcept;

// After the library of the span has been unloaded: maps the span inaccessible, costing address space
// but no memory, so that a jump into it faults there. Nothing where the span is still mapped (a
// library that stays loaded after dlclose).
void reserve_unloaded_span(code_span span) noexcept;

} // namespace zorvant::platform
