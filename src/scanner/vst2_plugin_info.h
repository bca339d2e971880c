#pragma once
// One VST2 plug-in of a module, as the scanner read it.

#include <cstdint>
#include <string>

namespace zorvant::vst2 {

struct PluginInfo {
    // The effect's unique id, or for a shell entry the id the shell gave.
    std::int32_t id = 0;
    // The module's name, or for a shell entry the name the shell gave (UTF-8).
    std::string name;
    // Empty when the plug-in gives none.
    std::string vendor;
    // The effect's synthesizer flag, whatever its category says.
    bool isInstrument = false;
    std::int32_t category = 0;
    std::int32_t version = 0;
    std::int32_t vstVersion = 0;
};

} // namespace zorvant::vst2
