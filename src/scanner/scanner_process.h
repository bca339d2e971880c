#pragma once
// Which process scans: plug-in code that forks returns in a copy of the scanner, which must not go on
// as a second scanner.

#include <cstdint>

namespace NPlugins {

// The process that scans: the one that first called into plug-in code.
std::uint32_t SScannerProcessId() noexcept;
bool SInScannerProcess() noexcept;

} // namespace NPlugins
