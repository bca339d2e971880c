#pragma once
// The text that names the operating system in the start-up information log, and the Windows version
// checks of the thread set-up.
//
// There is no Windows version here: the version texts name the Linux system from /etc/os-release,
// the Windows build number is 0 and no Windows 11 check succeeds.

#include "shared/base/TString.h"

#include <cstdint>

// A value of the Windows "CurrentVersion" registry key; there is no registry, so always empty.
TString SReadCurrentVersionValue(const TString &name);
// 0: there is no Windows build.
std::int32_t SWindowsBuildNumber();
bool SIsWindows11OrLater();

// Fills the version text once, at most 63 characters: the system's PRETTY_NAME from /etc/os-release,
// else "Linux" and the kernel release.
void SDescribeWindowsVersion();
const char *SWindowsVersionText();
