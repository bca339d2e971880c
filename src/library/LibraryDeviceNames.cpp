/*
 * Supplies category, folder and device names as shared texts and maps a device type to its
 * category in two parallel switches, one for the general and one for the Vexa names. The texts are
 * function-local statics, so code that runs during static initialization can ask for them too.
 */
#include "library/LibraryDeviceNames.h"

namespace {

constexpr std::int32_t kInstrumentDeviceType = 1;
constexpr std::int32_t kAudioEffectDeviceType = 2;
constexpr std::int32_t kMidiEffectDeviceType = 4;

} // namespace

const TString &SInstrumentCategoryName() {
    static const TString text("Instrument");
    return text;
}

const TString &SAudioEffectCategoryName() {
    static const TString text("Audio Effect");
    return text;
}

const TString &SMidiEffectCategoryName() {
    static const TString text("Midi Effect");
    return text;
}

const TString &SVexaInstrumentCategoryName() {
    // Built from the macro so that this text and the literal inside the SQL statements cannot
    // drift apart.
    static const TString text(ZRV_VEXA_INSTRUMENT_NAME);
    return text;
}

const TString &SVexaAudioEffectCategoryName() {
    static const TString text(ZRV_VEXA_AUDIO_EFFECT_NAME);
    return text;
}

const TString &SVexaMidiEffectCategoryName() {
    // Spelled "MIDI" here but "Midi" in the plain category, so neither name can be made from the
    // other by adding or cutting "Vexa".
    static const TString text(ZRV_VEXA_MIDI_EFFECT_NAME);
    return text;
}

const TString &SDrumHitsName() {
    static const TString text("Drum Hits");
    return text;
}

// The built-in container devices have no display names of their own, so the host stores their class
// names as their device names.
const TString &SInstrumentKitName() {
    static const TString text("InstrumentGroupDevice");
    return text;
}

const TString &SDrumKitName() {
    static const TString text(ZRV_DRUM_KIT_NAME);
    return text;
}

// Returns by value, unlike the functions above, because the default case has no shared text to
// refer to.
TString SDeviceCategoryName(std::int32_t deviceType) {
    switch (deviceType) {
    case kInstrumentDeviceType:
        return SInstrumentCategoryName();
    case kAudioEffectDeviceType:
        return SAudioEffectCategoryName();
    case kMidiEffectDeviceType:
        return SMidiEffectCategoryName();
    default:
        return {};
    }
}

TString SVexaCategoryName(std::int32_t deviceType) {
    switch (deviceType) {
    case kInstrumentDeviceType:
        return SVexaInstrumentCategoryName();
    case kAudioEffectDeviceType:
        return SVexaAudioEffectCategoryName();
    case kMidiEffectDeviceType:
        return SVexaMidiEffectCategoryName();
    default:
        return {};
    }
}
