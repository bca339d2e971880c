#pragma once
// Whose code a call into plug-in code runs, for zorvant::platform::thread_owner_scope.

#include <cstdint>

namespace NPlugins {

// The module being checked, or kUnknownPluginCode outside a check.
inline constexpr std::int64_t kUnknownPluginCode = -1;
std::int64_t SPluginCallOwner() noexcept;

} // namespace NPlugins
