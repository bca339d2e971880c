/*
 * Holds one atomic function pointer, null until a lookup is installed, and passes option queries
 * to it, answering nothing while it is null.
 */
#include "diagnostics/debug_option_lookup.h"

#include <atomic>

namespace {

std::atomic<TDebugOptionLookup> &lookupHook() {
    static std::atomic<TDebugOptionLookup> hook{nullptr};
    return hook;
}

} // namespace

void SInstallDebugOptionLookup(TDebugOptionLookup lookup) { lookupHook().store(lookup); }

std::optional<TDebugOptionValue> SLookupDebugOption(std::string_view name) {
    const auto lookup = lookupHook().load();
    return lookup ? lookup(name) : std::nullopt;
}
