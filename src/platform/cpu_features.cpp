/*
 * Tests the CMPXCHG16B bit that CPUID leaf 1 returns in ECX; where that leaf is not available the
 * answer is false.
 */
#include "platform/cpu_features.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace zorvant::platform {

bool supports_cmpxchg16b() noexcept {
#if defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return (ecx & bit_CMPXCHG16B) != 0;
#else
    return true;
#endif
}

} // namespace zorvant::platform
