#pragma once
// The device categories under which the browser groups devices and plug-ins, and the fixed device and
// folder names that the library's queries bind. Each text is one shared TString, made on first use
// from any thread.

#include "shared/base/TString.h"

#include <cstdint>

const TString &SInstrumentCategoryName();  // "Instrument"
const TString &SAudioEffectCategoryName(); // "Audio Effect"
const TString &SMidiEffectCategoryName();  // "Midi Effect"
// The tag folders of the Vexa devices.
const TString &SVexaInstrumentCategoryName();  // "Vexa Instrument"
const TString &SVexaAudioEffectCategoryName(); // "Vexa Audio Effect"
const TString &SVexaMidiEffectCategoryName();  // "Vexa MIDI Effect"
const TString &SDrumHitsName();                // "Drum Hits"
// The device names ("device-name" metadata) of the host's instrument and drum container devices.
const TString &SInstrumentKitName();
const TString &SDrumKitName();

// By device type 1, 2 and 4; empty for any other value (also for a value of several bits).
TString SDeviceCategoryName(std::int32_t deviceType);
TString SVexaCategoryName(std::int32_t deviceType);
