/*
 * Tests an effect record from the outermost fact inwards, and cuts class counts and text fields to
 * their bounds.
 */
#include "platform/vst_checks.h"

#include <algorithm>

namespace zorvant::platform {

Vst2EffectCheck check_vst2_effect(const vst2::AEffect *effect) {
    if (effect == nullptr) {
        return Vst2EffectCheck::kNull;
    }
    // Nothing past the magic means anything until it matches, so the dispatcher is looked at only
    // afterwards.
    if (effect->magic != vst2::kEffectMagic) {
        return Vst2EffectCheck::kBadMagic;
    }
    if (effect->dispatcher == nullptr) {
        return Vst2EffectCheck::kNoDispatcher;
    }
    return Vst2EffectCheck::kOk;
}

std::int32_t bounded_vst3_class_count(std::int32_t count) { return std::clamp(count, 0, kMaxVst3ClassCount); }

std::string fixed_text(const char *field, std::size_t size) {
    // Without a NUL, find gives field + size.
    return std::string(field, std::find(field, field + size, '\0'));
}

std::u16string fixed_text(const char16_t *field, std::size_t size) {
    return std::u16string(field, std::find(field, field + size, u'\0'));
}

} // namespace zorvant::platform
