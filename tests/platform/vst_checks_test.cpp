/*
 * Checks the guards applied to data that a plug-in supplies: its VST2 effect record, its VST3
 * class count and its fixed-size text fields. Each test pairs accepted input with input at or past
 * a limit, such as a null record, a negative count or a field without a terminator.
 */
#include "platform/vst_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace zorvant::platform;
using zorvant::vst2::AEffect;

namespace {

std::intptr_t nothing(AEffect *, std::int32_t, std::int32_t, std::intptr_t, void *, float) { return 0; }

} // namespace

TEST(VstChecks, Vst2RecordMustCarryTheMagicAndADispatcher) {
    EXPECT_EQ(check_vst2_effect(nullptr), Vst2EffectCheck::kNull);

    AEffect effect{};
    effect.magic = zorvant::vst2::kEffectMagic;
    effect.dispatcher = &nothing;
    EXPECT_EQ(check_vst2_effect(&effect), Vst2EffectCheck::kOk);

    // The dispatcher stays set, so the magic alone decides this result.
    effect.magic = zorvant::vst2::fourCharCode('P', 't', 's', 'V');
    EXPECT_EQ(check_vst2_effect(&effect), Vst2EffectCheck::kBadMagic);

    effect.magic = zorvant::vst2::kEffectMagic;
    effect.dispatcher = nullptr;
    EXPECT_EQ(check_vst2_effect(&effect), Vst2EffectCheck::kNoDispatcher);
}

TEST(VstChecks, Vst3ClassCountIsBounded) {
    const struct {
        std::int32_t count;
        std::int32_t usable;
    } cases[] = {
        {0, 0},
        {3, 3},
        {-1, 0},
        {std::numeric_limits<std::int32_t>::min(), 0},
        {kMaxVst3ClassCount, kMaxVst3ClassCount},
        {kMaxVst3ClassCount + 1, kMaxVst3ClassCount},
        {std::numeric_limits<std::int32_t>::max(), kMaxVst3ClassCount},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(bounded_vst3_class_count(c.count), c.usable) << c.count;
    }
}

TEST(VstChecks, FixedTextEndsAtTheFirstNulOrAtTheFieldEnd) {
    Steinberg::PFactoryInfo info{};
    EXPECT_EQ(fixed_text(info.vendor), "");

    // The 15 bytes are 9 letters, the NUL and 5 more letters, so text really follows the
    // terminator and must not be returned.
    std::memcpy(info.vendor, "Northwind\0Audio", 15);
    EXPECT_EQ(fixed_text(info.vendor), "Northwind");

    // A full field has no terminator; reading must stop at its end, not run into the next field.
    std::memset(info.vendor, 'v', sizeof info.vendor);
    std::memcpy(info.url, "https://", 8);
    EXPECT_EQ(fixed_text(info.vendor), std::string(64, 'v'));

    Steinberg::PClassInfoW classInfo{};
    std::u16string name = u"Fj\u00F8rd";
    std::copy(name.begin(), name.end(), classInfo.name);
    EXPECT_EQ(fixed_text(classInfo.name), name);
    std::fill(std::begin(classInfo.name), std::end(classInfo.name), u'x');
    // Non-zero flags after the full name make an overrun visible: with zero there, a reader
    // without a bound would stop at that zero and still return the right 64 units.
    classInfo.classFlags = 0x41;
    EXPECT_EQ(fixed_text(classInfo.name), std::u16string(64, u'x'));
}
