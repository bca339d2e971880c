#pragma once
// Whose code a call into plug-in code runs, for zorvant::platform::thread_owner_scope, and in which
// process: plug-in code that forks returns in a copy that must not go on as a second scanner.

#include <cstdint>

namespace NPlugins {

// The module being checked, or kUnknownPluginCode outside a check.
inline constexpr std::int64_t kUnknownPluginCode = -1;
std::int64_t SPluginCallOwner() noexcept;

// The process that scans: the one that first called into plug-in code.
std::uint32_t SScannerProcessId() noexcept;
bool SInScannerProcess() noexcept;

} // namespace NPlugins
