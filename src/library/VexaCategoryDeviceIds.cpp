/*
 * Turns the name of a Vexa tag folder into the identifier of the built-in device class behind it,
 * composed from the built-in device table.
 */
#include "library/VexaCategoryDeviceIds.h"

#include "library/LibraryDeviceNames.h"
#include "library/builtin_devices.h"

namespace {

TString BuiltinDeviceId(const char *className) {
    return TString::FromUtf8(zorvant::oxil_library::makeBuiltinDeviceId(TString(className)));
}

} // namespace

TString SVexaDeviceIdForCategory(const TString &categoryName) {
    if (categoryName == SVexaInstrumentCategoryName()) {
        // Built on the first request for this name and kept for the process; later calls copy it.
        static const TString id = BuiltinDeviceId("VxDeviceInstrument");
        return id;
    }
    if (categoryName == SVexaAudioEffectCategoryName()) {
        static const TString id = BuiltinDeviceId("VxDeviceAudioEffect");
        return id;
    }
    if (categoryName == SVexaMidiEffectCategoryName()) {
        static const TString id = BuiltinDeviceId("VxDeviceMidiEffect");
        return id;
    }
    return {};
}
