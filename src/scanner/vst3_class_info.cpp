/*
 * Turns the class records of a VST3 factory into ClassInfo values that own their texts, so they
 * remain usable once the module is unloaded. getClassInfos bounds the class count, asks for the
 * two extended factory interfaces, and reads each index through the best record that answers. The
 * three classInfoFrom overloads bring the record kinds into one form, and the constructor splits
 * the sub-categories. The remaining helpers judge those sub-categories and build the device id
 * from the class id.
 */
#include "scanner/vst3_class_info.h"

#include "library/device_id.h"

#include "platform/vst_checks.h"
#include "scanner/plugin_call.h"
#include "scanner/vst3_interface_ptr.h"
#include "shared/string/split.h"
#include "shared/string/utf_conversion.h"

#include <cstring>
#include <utility>

namespace zorvant::vst3 {

using platform::fixed_text;

namespace {

// Taking the array by reference keeps its length N, which a pointer would lose.
template <std::size_t N> std::string utf8Text(const char16_t (&field)[N]) {
    const std::u16string text = fixed_text(field);
    return zorvant::string::utf16_to_utf8(text);
}

} // namespace

ClassInfo::ClassInfo(Steinberg::FUID cid, std::int32_t cardinality, std::string category, std::string name,
                     std::string vendor, std::string version, std::string sdkVersion, std::string subCategoriesString,
                     std::uint32_t classFlags)
    : cid(cid), cardinality(cardinality), category(std::move(category)), name(std::move(name)),
      vendor(std::move(vendor)), version(std::move(version)), sdkVersion(std::move(sdkVersion)),
      subCategoriesString(std::move(subCategoriesString)), classFlags(classFlags) {
    // "this->" matters: the parameter of the same name has been moved from by now and hides the
    // member. Each part is copied into its own string, so "Fx|Reverb" gives "Fx" and "Reverb",
    // independent of the joined text.
    for (std::string_view part : SSplitAtBar(this->subCategoriesString)) {
        subCategories.emplace_back(part);
    }
}

// Only name, vendor, version and sdkVersion are UTF-16 in this record; category and subCategories
// are narrow texts and need no conversion.
ClassInfo classInfoFrom(const Steinberg::PClassInfoW &record) {
    return ClassInfo(Steinberg::FUID::fromModuleTuid(record.cid), record.cardinality, fixed_text(record.category),
                     utf8Text(record.name), utf8Text(record.vendor), utf8Text(record.version),
                     utf8Text(record.sdkVersion), fixed_text(record.subCategories), record.classFlags);
}

ClassInfo classInfoFrom(const Steinberg::PClassInfo2 &record) {
    return ClassInfo(Steinberg::FUID::fromModuleTuid(record.cid), record.cardinality, fixed_text(record.category),
                     fixed_text(record.name), fixed_text(record.vendor), fixed_text(record.version),
                     fixed_text(record.sdkVersion), fixed_text(record.subCategories), record.classFlags);
}

// Without sub-categories such a class never counts as an instrument. Its empty vendor is filled in
// by getClassInfos.
ClassInfo classInfoFrom(const Steinberg::PClassInfo &record) {
    return ClassInfo(Steinberg::FUID::fromModuleTuid(record.cid), record.cardinality, fixed_text(record.category),
                     fixed_text(record.name), {}, {}, {}, {}, 0);
}

Steinberg::PFactoryInfo getFactoryInfo(Steinberg::IPluginFactory *factory) {
    Steinberg::PFactoryInfo info;
    // Zeroed before the call too, so that a field the factory leaves unwritten reads as empty even
    // when it reports success.
    std::memset(&info, 0, sizeof info);
    const Steinberg::tresult result = plugins::callPluginCode([&] { return factory->getFactoryInfo(&info); });
    if (result != Steinberg::kResultOk) {
        // A factory may have written part of the record before it failed.
        std::memset(&info, 0, sizeof info);
    }
    return info;
}

std::string factoryVendor(const Steinberg::PFactoryInfo &info) { return fixed_text(info.vendor); }
std::string factoryUrl(const Steinberg::PFactoryInfo &info) { return fixed_text(info.url); }
std::string factoryEmail(const Steinberg::PFactoryInfo &info) { return fixed_text(info.email); }

std::int32_t countClasses(Steinberg::IPluginFactory *factory) {
    return platform::bounded_vst3_class_count(plugins::callPluginCode([factory] { return factory->countClasses(); }));
}

std::vector<ClassInfo> getClassInfos(Steinberg::IPluginFactory *factory) {
    const std::int32_t count = countClasses(factory);
    std::vector<ClassInfo> classes;
    // The cast relies on countClasses never giving a negative number: -1 would turn into a huge
    // size.
    classes.reserve(static_cast<std::size_t>(count));

    // Declared in this order so that the second is released first.
    InterfacePtr<Steinberg::IPluginFactory3> factory3 = queryInterface<Steinberg::IPluginFactory3>(factory);
    // Either pointer may be empty, as a factory need not offer the extended interfaces; the loop
    // tests each before using it.
    InterfacePtr<Steinberg::IPluginFactory2> factory2 = queryInterface<Steinberg::IPluginFactory2>(factory);

    Steinberg::PClassInfoW unicodeRecord;
    Steinberg::PClassInfo2 record2;
    Steinberg::PClassInfo record;
    // The records are reused for all classes; zeroing them keeps uninitialised bytes from being
    // read as text.
    std::memset(&unicodeRecord, 0, sizeof unicodeRecord);
    std::memset(&record2, 0, sizeof record2);
    std::memset(&record, 0, sizeof record);

    // The fallback is decided anew for each index: if the Unicode query fails for class 1, only
    // that class goes on to the next query. With three classes of which index 1 fails everywhere,
    // the result holds two entries, so a position in it is not a factory index.
    for (std::int32_t index = 0; index < count; ++index) {
        if (factory3 && plugins::callPluginCode([&] { return factory3->getClassInfoUnicode(index, &unicodeRecord); }) ==
                            Steinberg::kResultOk) {
            classes.push_back(classInfoFrom(unicodeRecord));
        } else if (factory2 && plugins::callPluginCode([&] { return factory2->getClassInfo2(index, &record2); }) ==
                                   Steinberg::kResultOk) {
            classes.push_back(classInfoFrom(record2));
        } else if (plugins::callPluginCode([&] { return factory->getClassInfo(index, &record); }) ==
                   Steinberg::kResultOk) {
            classes.push_back(classInfoFrom(record));
        } else {
            continue;
        }
        // The factory's vendor stands in for a missing one, and may be empty itself. The factory
        // is asked only when a class needs it.
        if (classes.back().vendor.empty()) {
            classes.back().vendor = factoryVendor(getFactoryInfo(factory));
        }
    }
    // Released here rather than by the destructors, so that a release that throws reaches the caller.
    factory2.reset();
    // If the loop throws, the destructors release both instead and swallow what a release throws.
    factory3.reset();
    return classes;
}

// The parts are views, so the text passed in must outlive them.
std::vector<std::string_view> SSplitAtBar(std::string_view text) { return zorvant::string::split(text, "|"); }

bool hasInstrumentSubCategory(const std::vector<std::string> &subCategories) {
    for (const std::string &subCategory : subCategories) {
        // A whole part must match, letter case included: "Instrument|Synth" counts, "Instruments"
        // and "instrument" do not.
        if (subCategory == "Instrument") {
            return true;
        }
    }
    return false;
}

// Same rule for the joined text, without copying the parts.
bool hasInstrumentSubCategory(std::string_view subCategories) {
    for (std::string_view part : SSplitAtBar(subCategories)) {
        if (part == "Instrument") {
            return true;
        }
    }
    return false;
}

TString classIdText(const Steinberg::FUID &cid) { return TString(cid.toGuidText().c_str()); }

std::string deviceName(const Steinberg::FUID &cid) { return cid.toGuidText(); }

// The cast does not check the number, so the caller must pass a DeviceType value.
std::string makeDeviceId(const Steinberg::FUID &cid, int type, const std::string &name) {
    return zorvant::oxil_library::makeDeviceId(kDeviceVendor, deviceName(cid),
                                               static_cast<zorvant::oxil_library::DeviceType>(type), name);
}

} // namespace zorvant::vst3
