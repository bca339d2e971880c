#pragma once
// The host side of the VST2 interface: the callback through which a plug-in asks the scanner who it
// is, and the process-wide context the answers come from. The context is set only while a module is
// being read, on the main thread, one module at a time.

#include "platform/vst2_abi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace zorvant::vst2 {

// The scan's language code ("EN", "DE", ...); empty outside a module's reading.
std::string &SHostLanguage();
// The host version as packed decimal digits, two per part (0x120010 for 12.0.10).
std::int32_t &SHostVersionCode();
// The unique id the plug-in being created is asked to be: 0 for a module's own plug-in, a shell
// entry's id while that entry is created.
std::int64_t &SCurrentPluginId();

// Sets the variable and returns the action that sets it back; the caller runs it when its scope ends.
template <typename Value> std::function<void()> SScopedAssign(Value &variable, std::type_identity_t<Value> value) {
    Value old = std::move(variable);
    variable = std::move(value);
    return [&variable, old = std::move(old)] { variable = old; };
}

// The VST2 language number of a language code: "EN" 1, "DE" 2, "FR" 3, "IT" 4, "ES" 5, "JA" 6, else 0.
std::int32_t SVst2LanguageCode(const std::string &language);

// Answers the host opcodes a plug-in may ask while it is created and queried; every other opcode,
// and a text opcode given no buffer or no text, answers 0.
std::intptr_t SVst2HostCallback(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                void *ptr, float opt);

} // namespace zorvant::vst2
