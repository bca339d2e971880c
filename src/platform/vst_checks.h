#pragma once
// Checks of what a plug-in module hands the scanner, before the scanner relies on it. A module is
// outside code: a record that is not what it claims to be must be refused, not followed.

#include "platform/vst2_abi.h"
#include "platform/vst3_abi.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvant::platform {

enum class Vst2EffectCheck {
    kOk,
    kNull,         // the entry returned no record
    kBadMagic,     // the record does not begin with 'VstP': it is no AEffect, nothing in it may be called
    kNoDispatcher, // the record has no dispatcher to ask anything through
};

Vst2EffectCheck check_vst2_effect(const vst2::AEffect *effect);

// The most classes the scanner reads from one VST3 factory. Real bundles with many plug-ins list a
// few thousand classes; a larger count is taken as garbage rather than looped over.
inline constexpr std::int32_t kMaxVst3ClassCount = 16384;

// The number of classes to read for what countClasses() answered: a negative count reads none
// (taken as unsigned it would be four billion), a huge one is cut at kMaxVst3ClassCount.
std::int32_t bounded_vst3_class_count(std::int32_t count);

// The text of a fixed-size field of a plug-in record: up to the first NUL, or the whole field
// when it holds none (a full field has no terminator).
std::string fixed_text(const char *field, std::size_t size);
std::u16string fixed_text(const char16_t *field, std::size_t size);

template <std::size_t N> std::string fixed_text(const char (&field)[N]) { return fixed_text(field, N); }
template <std::size_t N> std::u16string fixed_text(const char16_t (&field)[N]) { return fixed_text(field, N); }

} // namespace zorvant::platform
