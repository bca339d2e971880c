#pragma once
// Keeps plug-in code from changing the scanner's floating-point state: rounding mode, exception
// masks and flags (x87 and SSE alike) are saved when the guard is made and put back when it goes,
// also when an exception passes through. Plug-ins commonly switch on flush-to-zero or change the
// rounding mode and never switch them back.

#include <cfenv>

namespace zorvant::platform {

class FpEnvironmentGuard {
public:
    FpEnvironmentGuard() noexcept;
    ~FpEnvironmentGuard();

    FpEnvironmentGuard(const FpEnvironmentGuard &) = delete;
    FpEnvironmentGuard &operator=(const FpEnvironmentGuard &) = delete;

private:
    std::fenv_t mSaved;
};

} // namespace zorvant::platform
