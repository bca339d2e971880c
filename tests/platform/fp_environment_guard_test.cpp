/*
 * Checks that FpEnvironmentGuard puts the floating-point state back when its scope ends, normally
 * or by an exception. The tests note the state, let changeEverything upset it under a guard, and
 * compare afterwards.
 */
#include "platform/fp_environment_guard.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <stdexcept>
#include <xmmintrin.h>

using zorvant::platform::FpEnvironmentGuard;

namespace {

// Bits 15 and 6 of MXCSR, the SSE control and status register.
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;

// What plug-ins do to the floating-point state: another rounding mode, flush-to-zero and
// denormals-are-zero, a trap unmasked.
void changeEverything() {
    std::fesetround(FE_TOWARDZERO);
    // The bits are added to the current value, which keeps the rounding mode that fesetround has
    // just set.
    _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
    feenableexcept(FE_DIVBYZERO);
}

} // namespace

TEST(FpEnvironmentGuard, RestoresRoundingMasksAndSseModes) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const unsigned csr = _mm_getcsr();
    const int traps = fegetexcept();
    {
        FpEnvironmentGuard guard;
        changeEverything();
        // Proves that the state did change, without which the checks below would pass with a guard
        // that does nothing.
        ASSERT_EQ(std::fegetround(), FE_TOWARDZERO);
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(_mm_getcsr(), csr);
    EXPECT_EQ(fegetexcept(), traps);
}

TEST(FpEnvironmentGuard, RestoresWhenAnExceptionPasses) {
    const unsigned csr = _mm_getcsr();
    EXPECT_THROW(
        {
            FpEnvironmentGuard guard;
            changeEverything();
            throw std::runtime_error("plug-in failed");
        },
        std::runtime_error);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(_mm_getcsr(), csr);
}

TEST(FpEnvironmentGuard, NestedGuardsRestoreTheirOwnState) {
    FpEnvironmentGuard outer;
    std::fesetround(FE_UPWARD);
    {
        FpEnvironmentGuard inner;
        std::fesetround(FE_DOWNWARD);
    }
    // The inner guard has to return to the mode set after the outer one began, not to the default.
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(FE_TONEAREST);
}
