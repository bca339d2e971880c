#include "platform/fp_environment_guard.h"

namespace zorvant::platform {

FpEnvironmentGuard::FpEnvironmentGuard() noexcept { std::fegetenv(&mSaved); }

FpEnvironmentGuard::~FpEnvironmentGuard() { std::fesetenv(&mSaved); }

} // namespace zorvant::platform
