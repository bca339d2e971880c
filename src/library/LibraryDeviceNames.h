#pragma once
// The device categories under which the browser groups devices and plug-ins, and the fixed device and
// folder names that the library's queries bind. Each text is one shared TString, made on first use
// from any thread.

#include "shared/base/TString.h"

#include <cstdint>

const TString &SInstrumentCategoryName();  // "Instrument"
const TString &SAudioEffectCategoryName(); // "Audio Effect"
const TString &SMidiEffectCategoryName();  // "Midi Effect"
// The tag folders of the Vexa devices; the macros are for the statements that carry them as literals.
#define ZRV_VEXA_INSTRUMENT_NAME "Vexa Instrument"
#define ZRV_VEXA_AUDIO_EFFECT_NAME "Vexa Audio Effect"
#define ZRV_VEXA_MIDI_EFFECT_NAME "Vexa MIDI Effect"
const TString &SVexaInstrumentCategoryName();  // "Vexa Instrument"
const TString &SVexaAudioEffectCategoryName(); // "Vexa Audio Effect"
const TString &SVexaMidiEffectCategoryName();  // "Vexa MIDI Effect"
const TString &SDrumHitsName();                // "Drum Hits"
// The device names ("device-name" metadata) of the host's instrument and drum container devices. The
// drum one is a macro as well, for the statements that carry it as a literal.
#define ZRV_DRUM_KIT_NAME "DrumGroupDevice"
const TString &SInstrumentKitName();
const TString &SDrumKitName();

// By device type 1, 2 and 4; empty for any other value (also for a value of several bits).
TString SDeviceCategoryName(std::int32_t deviceType);
TString SVexaCategoryName(std::int32_t deviceType);
