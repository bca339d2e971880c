/*
 * Answers questions about the built-in device classes from one table that is built on first use
 * and not changed afterwards. The lookups go through SFindBuiltinDevice; those by identifier first
 * take the class name out of it with deviceNameOf. The identifier builder at the end fills in type
 * and display name from the same table.
 */
#include "library/builtin_devices.h"

#include "library/LibraryDeviceNames.h"
#include "library/device_id.h"

namespace {

using zorvant::oxil_library::kAudioEffectDeviceType;
using zorvant::oxil_library::kInstrumentDeviceType;
using zorvant::oxil_library::kMidiEffectDeviceType;

std::map<TString, TBuiltinDeviceInfo> buildTable() {
    // The classes that the library's own texts name: the group devices, whose presets the browser
    // shows in its drum and rack views, and the containers of Vexa devices, which stand for the
    // Vexa device files ('vxSD').
    std::map<TString, TBuiltinDeviceInfo> table;
    // The rows set a type only, so display names fall back to the class name and alias lists are
    // empty.
    table.emplace(TString("AudioEffectGroupDevice"), TBuiltinDeviceInfo{kAudioEffectDeviceType, {}, {}});
    table.emplace(TString("DrumGroupDevice"), TBuiltinDeviceInfo{kInstrumentDeviceType, {}, {}});
    table.emplace(TString("InstrumentGroupDevice"), TBuiltinDeviceInfo{kInstrumentDeviceType, {}, {}});
    table.emplace(TString("MidiEffectGroupDevice"), TBuiltinDeviceInfo{kMidiEffectDeviceType, {}, {}});
    table.emplace(TString("VxDeviceAudioEffect"), TBuiltinDeviceInfo{kAudioEffectDeviceType, {}, {}});
    table.emplace(TString("VxDeviceInstrument"), TBuiltinDeviceInfo{kInstrumentDeviceType, {}, {}});
    table.emplace(TString("VxDeviceMidiEffect"), TBuiltinDeviceInfo{kMidiEffectDeviceType, {}, {}});
    return table;
}

} // namespace

TString SDeviceTypeDisplayName(int32_t deviceType) { return SDeviceCategoryName(deviceType); }

const std::map<TString, TBuiltinDeviceInfo> &SBuiltinDeviceTable() {
    static const std::map<TString, TBuiltinDeviceInfo> table = buildTable();
    return table;
}

const TBuiltinDeviceInfo *SFindBuiltinDevice(const TString &className) {
    const auto &table = SBuiltinDeviceTable();
    const auto row = table.find(className);
    // The row lives in the static table, so the pointer stays valid for the rest of the process.
    return row == table.end() ? nullptr : &row->second;
}

int32_t SBuiltinDeviceType(const TString &className) {
    const TBuiltinDeviceInfo *info = SFindBuiltinDevice(className);
    return info ? info->mDeviceType : 0;
}

std::string SBuiltinDeviceDisplayName(const TString &className) {
    const TBuiltinDeviceInfo *info = SFindBuiltinDevice(className);
    return (info && !info->mDisplayName.IsEmpty() ? info->mDisplayName : className).ToStdString();
}

const TBuiltinDeviceInfo *SFindBuiltinDeviceById(std::string_view deviceId) {
    const std::string name = zorvant::oxil_library::deviceNameOf(deviceId);
    // Text that is no device identifier ends here too, as deviceNameOf gives an empty name for it.
    if (name.empty()) {
        return nullptr;
    }
    return SFindBuiltinDevice(TString::FromUtf8(name));
}

const std::vector<TString> &SBuiltinDeviceTypeAliases(std::string_view deviceId) {
    // Returning by reference needs a list that outlives the call when there is no row.
    static const std::vector<TString> noAliases;
    const TBuiltinDeviceInfo *info = SFindBuiltinDeviceById(deviceId);
    return info ? info->mTypeAliases : noAliases;
}

namespace zorvant::oxil_library {

// VxDeviceInstrument has type 1 and no display name, so its path is
// "zorvant:instr:VxDeviceInstrument" and its "n" the class name. An unknown class gets type 0,
// written as "undefined", which isValidDeviceId refuses.
std::string makeBuiltinDeviceId(const TString &className) {
    return makeDeviceId("zorvant", className.ToStdString(), static_cast<DeviceType>(SBuiltinDeviceType(className)),
                        SBuiltinDeviceDisplayName(className));
}

} // namespace zorvant::oxil_library
