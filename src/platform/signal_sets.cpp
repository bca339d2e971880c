/*
 * Compares two signal sets by their leading bytes, as many as the kernel's signals fill.
 */
#include "platform/signal_sets.h"

#include <cstddef>
#include <cstring>

namespace zorvant::platform {

bool same_signals(const sigset_t &a, const sigset_t &b) noexcept {
    // Signal n is bit n - 1.
    constexpr std::size_t kKernelBytes = (NSIG - 1 + 7) / 8;
    // With NSIG 65, 71 / 8 gives 8 bytes; more than sizeof(sigset_t) would make memcmp read past
    // the sets.
    static_assert(kKernelBytes <= sizeof(sigset_t));
    return std::memcmp(&a, &b, kKernelBytes) == 0;
}

} // namespace zorvant::platform
