#pragma once
// The host's built-in device classes: their device types, display names and type aliases, and the
// identifiers that name them ("device:zorvant:" type ":" class name). The table is the framework's,
// keyed by TString class names.

#include "shared/base/TString.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct TBuiltinDeviceInfo {
    int32_t mDeviceType = 0; // 1 instrument, 2 audio effect, 4 MIDI effect
    TString mDisplayName;    // empty: the class name is shown
    // Written as 'DvAN' ("type-alias") values of the device's folders.
    std::vector<TString> mTypeAliases;
};

// "Instrument", "Audio Effect", "Midi Effect" for 1, 2, 4; empty for any other value.
TString SDeviceTypeDisplayName(int32_t deviceType);

// Ordered by TString::operator<; built once, read-only afterwards.
const std::map<TString, TBuiltinDeviceInfo> &SBuiltinDeviceTable();

// Null when the class is not built in.
const TBuiltinDeviceInfo *SFindBuiltinDevice(const TString &className);
// 0 when the class is not built in.
int32_t SBuiltinDeviceType(const TString &className);
// The display name, or the class name when the row has none or there is no row; UTF-8.
std::string SBuiltinDeviceDisplayName(const TString &className);
// The row of the identifier's decoded name, whatever its vendor; null for an empty name.
const TBuiltinDeviceInfo *SFindBuiltinDeviceById(std::string_view deviceId);
// The row's aliases, or a shared empty list.
const std::vector<TString> &SBuiltinDeviceTypeAliases(std::string_view deviceId);

namespace zorvant::oxil_library {

// Vendor "zorvant", the class's type from the table ("undefined" when not built in) and its display
// name as "n".
std::string makeBuiltinDeviceId(const TString &className);

} // namespace zorvant::oxil_library
