#pragma once
// What a VST3 factory declares: its factory information and one ClassInfo per class, read through the
// richest class-info record the factory offers, with the class ids in the Windows byte layout.

#include "platform/vst3_abi.h"
#include "platform/vst3_class_id.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvant::vst3 {

struct ClassInfo {
    ClassInfo() = default;
    // subCategories is made from subCategoriesString, split at every bar.
    ClassInfo(Steinberg::FUID cid, std::int32_t cardinality, std::string category, std::string name, std::string vendor,
              std::string version, std::string sdkVersion, std::string subCategoriesString, std::uint32_t classFlags);

    Steinberg::FUID cid;
    std::int32_t cardinality = 0;
    std::string category;
    std::string name; // UTF-8
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    std::vector<std::string> subCategories;
    std::string subCategoriesString;
    std::uint32_t classFlags = 0;
};

// One ClassInfo from each kind of record; the texts of the plain record stop at its name.
ClassInfo classInfoFrom(const Steinberg::PClassInfoW &record);
ClassInfo classInfoFrom(const Steinberg::PClassInfo2 &record);
ClassInfo classInfoFrom(const Steinberg::PClassInfo &record);

// All zero when the factory does not give it.
Steinberg::PFactoryInfo getFactoryInfo(Steinberg::IPluginFactory *factory);
std::string factoryVendor(const Steinberg::PFactoryInfo &info);
std::string factoryUrl(const Steinberg::PFactoryInfo &info);
std::string factoryEmail(const Steinberg::PFactoryInfo &info);

// The number of classes to read: a negative count reads none and a huge one is cut (see
// platform::bounded_vst3_class_count), so that a broken factory is not asked four billion times.
std::int32_t countClasses(Steinberg::IPluginFactory *factory);

// In the factory's order; a class that none of the three queries gives is left out.
std::vector<ClassInfo> getClassInfos(Steinberg::IPluginFactory *factory);

std::vector<std::string_view> SSplitAtBar(std::string_view text);
bool hasInstrumentSubCategory(const std::vector<std::string> &subCategories);
bool hasInstrumentSubCategory(std::string_view subCategories);

// 36 characters, the bytes read in the Windows GUID layout: "03020100-0504-0706-0809-0a0b0c0d0e0f"
// for the bytes 00 01 .. 0f.
TString classIdText(const Steinberg::FUID &cid);

// The device id of a VST3 class: vendor "vst3", the class-id text as the device name, the device
// type, the class name as its "n" text (none when empty), no version.
inline constexpr const char *kDeviceVendor = "vst3";
std::string deviceName(const Steinberg::FUID &cid);
std::string makeDeviceId(const Steinberg::FUID &cid, int type, const std::string &name);

} // namespace zorvant::vst3
