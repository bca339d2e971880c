#pragma once
// Small queries of the system for the start-up information log, the host link and the thread
// set-up, and formatting and scanning that always use the "C" locale, so that numbers in files
// and logs never depend on the user's locale.
//
// There is no Windows version here: the version texts name the Linux system from /etc/os-release,
// the Windows build number is 0 and no Windows 11 check succeeds.

#include "shared/base/TString.h"

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <string>

// A value of the Windows "CurrentVersion" registry key; there is no registry, so always empty.
TString SReadCurrentVersionValue(const TString &name);
// 0: there is no Windows build.
std::int32_t SWindowsBuildNumber();
bool SIsWindows11OrLater();

// Fills the version text once, at most 63 characters: the system's PRETTY_NAME from /etc/os-release,
// else "Linux" and the kernel release.
void SDescribeWindowsVersion();
const char *SWindowsVersionText();

void SGetMemorySizes(std::uint64_t &totalPhysical, std::uint64_t &totalVirtual);
void SGetMemoryUsage(std::uint64_t &workingSet, std::uint64_t &usedVirtual, std::uint64_t &privateBytes);
std::uint32_t SGetCurrentProcessId();

// The user's first interface language as a tag such as "en-US"; empty when none is set.
const std::string &SGetPreferredUILanguage();
const char *SPreferredUILanguageText();

// True once the parent process seen at start has gone (this process was re-parented, or the
// parent no longer exists).
bool SIsOrphaned();
// Takes the current parent as the one seen at start; a forked child calls it, as its copy of the
// start value names its parent's parent.
void SNoteParentProcess();

locale_t SCLocale();
int SPrintfCLocale(char *buffer, std::size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int SStricmpCLocale(const char *a, const char *b);

inline constexpr int kMaxScanTargets = 10;
// Counts the conversions of the format (not "%%", not "%*...") and takes as many pointers from the
// arguments; false (and no pointers) for none or more than ten.
bool SCollectScanTargets(const char *format, int &count, void *targets[kMaxScanTargets], va_list arguments);
// Scans with exactly the collected targets in the locale; the number of fields assigned.
int SScanWithTargets(const char *text, locale_t locale, int count, const char *format,
                     void *const targets[kMaxScanTargets]);
// sscanf in the "C" locale; 0 without scanning for a format with no or more than ten conversions.
int SScanfCLocale(const char *text, const char *format, ...);

// The debug option "MemoryLeaksFile": at most 260 bytes are kept.
void SSetMemoryLeaksFile(const char *path);
const char *SMemoryLeaksFile();
