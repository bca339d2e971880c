#pragma once
// The built-in Vexa device that stands for each Vexa tag folder of the browser. It needs the built-in
// device registry, so it lives here rather than with the category names in library.

#include "shared/base/TString.h"

// The identifier of VxDeviceInstrument, VxDeviceAudioEffect or VxDeviceMidiEffect for the exact
// names "Vexa Instrument", "Vexa Audio Effect" and "Vexa MIDI Effect"; empty for any other name.
TString SVexaDeviceIdForCategory(const TString &categoryName);
