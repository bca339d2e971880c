#pragma once
// Registry reading and the machine facts that the start-up information log and the fatal-error
// path write out. There is no registry here: every read answers "not found" and callers fall back
// as they do on a machine without the value. The facts themselves come from /sys and /proc.

#include "shared/base/TString.h"

#include <cstdint>
#include <optional>
#include <vector>

using TRegistryKey = std::intptr_t;
inline constexpr TRegistryKey kLocalMachineKey = 0;

// A value under the machine key: never present.
std::optional<TString> SReadRegistryString(const TString &subKey, const TString &valueName);
std::optional<std::uint32_t> SReadRegistryDword(TRegistryKey key, const TString &subKey, const TString &valueName);
std::uint32_t SCountRegistrySubkeys(const TString &subKey);
void SCloseRegistryKey(TRegistryKey key);

// One per logical processor, as the processor keys count them.
std::uint32_t SCountProcessorKeys();

// "Manufacturer" and "Model" of the machine (the firmware's system vendor and product name); the
// empty text for anything else or when unknown.
TString SGetOemInformation(const TString &valueName);
// Manufacturer, a blank and model, trimmed at the ends only; empty when both are unknown.
TString SGetHardwareModel();
TString SHardwareModelText(const TString &manufacturer, const TString &model);
TString SGetProcessorName();
// The display adapters in use. Empty here: a console process does not enumerate displays.
std::vector<TString> SGetDisplayDeviceNames();

// An info line of "uncond-default": "MemoryUsage: V: <used virtual>, R: <resident>, P: <private>".
void SLogMemoryUsage();
// Outside 90 to 110 percent of the reference.
bool SMemoryChangedSignificantly(std::uint64_t value, std::uint64_t reference);

// The application environment tells whether this is an acceptance-test run; without it, it is not.
// The query answers true for an acceptance-test run; SIsNotAcceptanceTestRun gives the negation.
using TIsAcceptanceTestRunQuery = bool (*)();
void SSetIsAcceptanceTestRunQuery(TIsAcceptanceTestRunQuery isAcceptanceTestRun);
bool SIsNotAcceptanceTestRun();
