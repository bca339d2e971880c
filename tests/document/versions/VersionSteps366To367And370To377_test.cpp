/*
 * Checks, with before and after texts, how the steps for versions 366, 367, 370 and 374 to 377
 * rewrite document objects. Each test hands a step function, its version and a table of cases to
 * ExpectStepCases; a case holds the input text, the expected text and, where the step must fail,
 * the error text. Small builders assemble the longer texts for V367 and V370, and they depend on
 * where separators are placed. Members that a step renames or wraps appear after the untouched
 * ones in the expected text. No state passes from one test to another.
 */
#include "document/versions/VersionSteps366To367And370To377.h"

#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::ClassMismatch;
using step_testing::DoubleText;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::NewTimeable;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::TimeableEnums;
using step_testing::TStepCase;

// Channel modes 0 and 1 change places while 2 and 3 stay, so {0, 1, 2, 3} becomes {1, 0, 2, 3};
// this holds with LegacyMode true as well, where {1} becomes {0}. The object under
// LegacyStereoSeparation moves unchanged to MidSideBalance. A mode of 4 is out of range and fails,
// and so does a LegacyMode that has no Value.
TEST(VersionSteps366To367And370To377, V366MakesTheMidSideBalance) {
    ExpectStepCases(
        &TranslateV366, {366},
        {{"StereoGain{LegacyStereoSeparation: S{}, LegacyMode: " + RemoteableBool(false) +
              ", ChannelMode: " + TimeableEnums({0, 1, 2, 3}) + "}",
          "StereoGain{LegacyMode: " + RemoteableBool(false) + ", ChannelMode: " + TimeableEnums({1, 0, 2, 3}) +
              ", MidSideBalance: S{}, MidSideBalanceOn: " + RemoteableBool(false) + "}"},
         {"StereoGain{LegacyMode: " + RemoteableBool(true) + ", ChannelMode: " + TimeableEnums({1}) + "}",
          "StereoGain{LegacyMode: " + RemoteableBool(true) + ", ChannelMode: " + TimeableEnums({0}) + "}"},
         {"StereoGain{MidSideBalanceOn: " + RemoteableBool(true) + ", LegacyMode: " + RemoteableBool(false) + "}", ""},
         {"StereoGain{A: Int 1}", ""},
         {"StereoGain{ChannelMode: " + TimeableEnums({2, 4}) + "}",
          "StereoGain{ChannelMode: " + TimeableEnums({2, 4}) + "}", "Enum value out of range"},
         {"StereoGain{LegacyMode: RemoteableBool{}}", "", MissingMember("Value", "RemoteableBool")}});
}

// Ends in a separator, so the result has to stand before another member, such as
// ModulationConnections in Vector.
std::string Sync(std::int32_t lfo, std::int32_t value) {
    return "Voice_Modulators_Lfo" + std::to_string(lfo) + "_Time_Sync: " + TimeableEnums({value}) + ", ";
}

// Starts every entry with a separator, the opposite of Sync, because the amounts follow TargetId
// in Connection. The index is taken from the pair and not counted, so a list may have gaps.
std::string Amounts(std::initializer_list<std::pair<std::int32_t, float>> amounts) {
    std::string text;
    for (const auto &[index, value] : amounts)
        text += ", ModulationAmounts[" + std::to_string(index) + "]: RemoteableFloat{Value: Float " +
                step_testing::FloatText(value) + "}";
    return text;
}

// The amounts must bring their own leading separator; without amounts the connection holds just
// its target.
std::string Connection(const std::string &target, const std::string &amounts) {
    return "ModulationConnection{TargetId: String \"" + target + "\"" + amounts + "}";
}

// Sync switches are members of the vector itself and not of a connection, so one switch governs
// all connections that aim at its LFO.
std::string Vector(const std::string &syncs, const std::string &connections) {
    return "InstrumentVector{" + syncs + "ModulationConnections: RemoteableList[" + connections + "]}";
}

// A connection to an LFO's rate gets the unified target whatever the sync value, but its amounts
// become 0 only if the switch of that same LFO is 1. In the first case Lfo1 has 1 and is cleared
// while Lfo2 has 0 and keeps its amounts. The second case has 2 and 1, so Lfo2 is cleared and the
// value 2 is seen to count as not synced.
TEST(VersionSteps366To367And370To377, V367MakesTheUnifiedRateTargets) {
    // Index 10 marks the end of the cleared range: 0 to 9 are set to 0 and 10 keeps its 0.75.
    // Index 9 is negative, so clearing must not depend on the sign.
    const std::string all = Amounts({{0, 0.5f},
                                     {1, 0.25f},
                                     {2, 0.5f},
                                     {3, 0.5f},
                                     {4, 0.5f},
                                     {5, 0.5f},
                                     {6, 0.5f},
                                     {7, 0.5f},
                                     {8, 0.5f},
                                     {9, -1.0f},
                                     {10, 0.75f}});
    const std::string cleared = Amounts({{0, 0.0f},
                                         {1, 0.0f},
                                         {2, 0.0f},
                                         {3, 0.0f},
                                         {4, 0.0f},
                                         {5, 0.0f},
                                         {6, 0.0f},
                                         {7, 0.0f},
                                         {8, 0.0f},
                                         {9, 0.0f},
                                         {10, 0.75f}});
    // Gaps must stay gaps: amounts 0 and 4 are cleared without the others being added.
    const std::string some = Amounts({{0, 0.5f}, {4, 0.5f}});
    const std::string someCleared = Amounts({{0, 0.0f}, {4, 0.0f}});
    const std::string lfo1 = "Voice_Modulators_Lfo1_Time_Rate";
    const std::string lfo2 = "Voice_Modulators_Lfo2_Time_Rate";
    const std::string unified1 = "Voice_Modulators_Lfo1_Time_UnifiedRateModulation";
    const std::string unified2 = "Voice_Modulators_Lfo2_Time_UnifiedRateModulation";
    // The first case also holds a connection to another target and one with no TargetId; both must
    // come out as they went in, without an error. A TargetId of the wrong type, in the last case,
    // does fail.
    ExpectStepCases(
        &TranslateV367, {367},
        {{Vector(Sync(1, 1) + Sync(2, 0), Connection(lfo1, all) + ", " + Connection(lfo2, all) + ", " +
                                              Connection("Voice_Filter_Frequency", all) + ", ModulationConnection{}"),
          Vector(Sync(1, 1) + Sync(2, 0), Connection(unified1, cleared) + ", " + Connection(unified2, all) + ", " +
                                              Connection("Voice_Filter_Frequency", all) + ", ModulationConnection{}")},
         {Vector(Sync(1, 2) + Sync(2, 1), Connection(lfo1, some) + ", " + Connection(lfo2, some)),
          Vector(Sync(1, 2) + Sync(2, 1), Connection(unified1, some) + ", " + Connection(unified2, someCleared))},
         // Without sync switches neither LFO is synced.
         {Vector("", Connection(lfo2, some) + ", " + Connection(lfo1, some)),
          Vector("", Connection(unified2, some) + ", " + Connection(unified1, some))},
         // The target names are compared unit by unit.
         {Vector(Sync(1, 1), Connection("voice_Modulators_Lfo1_Time_Rate", some)), ""},
         {"InstrumentVector{" + Sync(1, 1) + "A: Int 1}", ""},
         {Vector("", "ModulationConnection{TargetId: Int 1}"), "",
          "Type mismatch: expected to get a value of type String, but the document contained a value of type Int"}});
}

// The grid rounding of clip times: the nearest of 3843840 steps per beat, halves away from zero, from
// one fused multiply-add of half a step.
double OnGrid(double time) {
    // The floor works on the magnitude and the sign is put back last, so negative times mirror
    // positive ones. In double, 1.0 - 0.7 is 0.30000000000000004; it lands on step 1153152 and
    // comes back as 0.3, which removes the error of the subtraction.
    const double sign = time >= 0.0 ? 1.0 : -1.0;
    return std::floor(std::fabs(std::fma(sign, 1.3007825507825508e-07, time)) * 3843840.0) / 3843840.0 * sign;
}

// Wraps the number in a RemoteableDouble. The clip's Time is a bare Double and is therefore
// written directly in Clip.
std::string Double(const std::string &name, double value) {
    return name + ": RemoteableDouble{Value: Double " + DoubleText(value) + "}";
}

// The defaults describe fades that do not fit, 3 + 2 = 5 against a room of 4, so a case needs to
// change only what it is about. Resetting an optional member leaves it out of the text, which is
// how most cases with missing members are made.
struct TClip {
    // Written as ApplyConstraintsState, it selects which fade gives way; with 0 neither does.
    std::optional<std::int32_t> mMode = 1;
    bool mLoopOn = false;
    std::optional<double> mStart = 1.0;
    std::optional<double> mEnd = 6.0;
    // Counted from mStart, so the room begins at 1 + 1 = 2 and not at 1.
    double mRelative = 1.0;
    double mTime = 0.0;
    // A position like mTime, so the clip's length is the difference of the two. With the loop off
    // this length does not set the room: offGrid has a room of 1 although its clip is 4 long.
    std::optional<double> mCurrentEnd = 4.0;
    double mFadeIn = 3.0;
    double mFadeOut = 2.0;
};

// LoopOn and FadeInLength are written unconditionally and first, so each optional member can bring
// its own leading separator and be left out without spoiling the text. Input and expected text
// both come from here and differ only where the TClip values differ.
std::string Clip(const TClip &c) {
    std::string loop = "Loop: AudioClipLoop{LoopOn: " + RemoteableBool(c.mLoopOn);
    if (c.mStart)
        loop += ", " + Double("LoopStart", *c.mStart);
    if (c.mEnd)
        loop += ", " + Double("LoopEnd", *c.mEnd);
    loop += ", " + Double("StartRelative", c.mRelative) + "}";
    std::string fades =
        "Fades: AudioClipFades{" + Double("FadeInLength", c.mFadeIn) + ", " + Double("FadeOutLength", c.mFadeOut);
    if (c.mMode)
        fades += ", ApplyConstraintsState: " + RemoteableEnum(*c.mMode);
    fades += "}";
    std::string clip = "AudioClip{Time: Double " + DoubleText(c.mTime);
    if (c.mCurrentEnd)
        clip += ", " + Double("CurrentEnd", *c.mCurrentEnd);
    return clip + ", " + loop + ", " + fades + "}";
}

// The clip after the step: the fades as given and no constraints state.
std::string Fitted(TClip c, double fadeIn, double fadeOut) {
    // The step removes the state even when the fades need no change. A clip without it is left
    // alone, so the fades are fitted only once.
    c.mMode.reset();
    c.mFadeIn = fadeIn;
    c.mFadeOut = fadeOut;
    return Clip(c);
}

// The lengths stay but the document still changes, because the constraints state goes. Cases in
// which the state must survive cannot use this.
std::string Kept(TClip c) { return Fitted(c, c.mFadeIn, c.mFadeOut); }

// Works on a copy, so loopOff, loopOn and offGrid keep their values for the cases that follow.
TClip With(TClip clip, const std::function<void(TClip &)> &change) {
    change(clip);
    return clip;
}

TEST(VersionSteps366To367And370To377, V370FitsTheFadesIntoTheClip) {
    const TClip loopOff; // room: the loop's length 6 - (1 + 1) = 4
    // room: the clip's length 6 - 2 = 4, inside the loop's 4
    const TClip loopOn = With(loopOff, [](TClip &c) {
        c.mLoopOn = true;
        c.mTime = 2.0;
        c.mCurrentEnd = 6.0;
    });
    // The room is 3 - 2 = 1 and the fades add up to 1.4. The shortened one is then 1.0 - 0.7,
    // which double cannot hold exactly, so the case shows whether the step rounds to the grid.
    const TClip offGrid = With(loopOff, [](TClip &c) {
        c.mEnd = 3.0;
        c.mFadeIn = 0.7;
        c.mFadeOut = 0.7;
    });
    std::vector<TStepCase> cases;
    // Only gathers a case into the captured vector; the step runs over the whole table in the
    // single call at the end of the test.
    const auto fitted = [&cases](const TClip &c, double fadeIn, double fadeOut) {
        cases.push_back({Clip(c), Fitted(c, fadeIn, fadeOut)});
    };
    const auto kept = [&cases](const TClip &c) { cases.push_back({Clip(c), Kept(c)}); };
    // The fades exceed the room by 1. Mode 1 takes that from the fade-out, giving 3 and 1; mode 2
    // takes it from the fade-in, giving 2 and 2. The value 7 gets the same result as 2.
    fitted(loopOff, 3.0, 1.0);
    fitted(With(loopOff, [](TClip &c) { c.mMode = 2; }), 2.0, 2.0);
    fitted(With(loopOff, [](TClip &c) { c.mMode = 7; }), 2.0, 2.0);
    kept(With(loopOff, [](TClip &c) { c.mMode = 0; }));
    kept(With(loopOff, [](TClip &c) { c.mFadeIn = 1.0; }));
    // Here 2 + 2 equals the room exactly, which still fits; fading is cut only above that.
    kept(With(loopOff, [](TClip &c) { c.mFadeIn = 2.0; }));
    // The fade-out of 5 alone is longer than the room of 4, yet with a fade-in of 0 it is not cut.
    kept(With(loopOff, [](TClip &c) {
        c.mFadeIn = 0.0;
        c.mFadeOut = 5.0;
    }));
    kept(With(loopOff, [](TClip &c) { c.mFadeOut = -1.0; }));
    fitted(loopOn, 3.0, 1.0);
    // The clip is now 4.5 long and the loop still 4. Fades of 5 would be too long for either, so
    // what prevents the fitting is that the clip outgrows the loop.
    kept(With(loopOn, [](TClip &c) { c.mCurrentEnd = 6.5; }));
    // Both fades are expected on the grid, including the one that is not shortened.
    fitted(offGrid, OnGrid(0.7), OnGrid(1.0 - 0.7));
    fitted(With(offGrid, [](TClip &c) { c.mMode = 2; }), OnGrid(1.0 - 0.7), OnGrid(0.7));
    // Mended: a missing loop value or a room that is no positive length fits nothing.
    kept(With(loopOff, [](TClip &c) { c.mStart.reset(); }));
    kept(With(loopOff, [](TClip &c) { c.mEnd.reset(); }));
    kept(With(loopOff, [](TClip &c) {
        c.mStart.reset();
        c.mEnd.reset();
    }));
    kept(With(loopOff, [](TClip &c) { c.mEnd = 2.0; }));
    kept(With(loopOff, [](TClip &c) { c.mEnd = 1.0; }));
    kept(With(loopOff, [](TClip &c) { c.mEnd = std::numeric_limits<double>::infinity(); }));
    // Mended: a fade longer than the room leaves the other one at 0, not below.
    fitted(With(loopOff,
                [](TClip &c) {
                    // The fade that has priority is itself cut to the room, from 5 to 4, and 4 - 4
                    // leaves 0 for the other.
                    c.mFadeIn = 5.0;
                    c.mFadeOut = 1.0;
                }),
           4.0, 0.0);
    fitted(With(loopOff,
                [](TClip &c) {
                    c.mMode = 2;
                    c.mFadeIn = 1.0;
                    c.mFadeOut = 5.0;
                }),
           0.0, 4.0);
    // Without a current end, a constraints state, fades or a loop nothing changes.
    cases.push_back({Clip(With(loopOff, [](TClip &c) { c.mCurrentEnd.reset(); })), ""});
    cases.push_back({Clip(With(loopOff, [](TClip &c) { c.mMode.reset(); })), ""});
    cases.push_back({"AudioClip{Fades: AudioClipFades{ApplyConstraintsState: " + RemoteableEnum(1) + "}}", ""});
    // Loop and CurrentEnd lack their values here, but no error is expected: without Fades the step
    // ends before it needs them.
    cases.push_back({"AudioClip{Loop: AudioClipLoop{}, CurrentEnd: RemoteableDouble{}}", ""});
    // With the loop on, a missing LoopStart is an error, whereas the same gap with the loop off
    // keeps the fades and still drops the state.
    cases.push_back(
        {Clip(With(loopOn, [](TClip &c) { c.mStart.reset(); })), "", MissingMember("LoopStart", "AudioClipLoop")});
    // The fade lengths are missing too, but LoopOn is the member reported, so the loop switch has
    // to be read before them.
    cases.push_back({"AudioClip{Time: Double 0, CurrentEnd: RemoteableDouble{}, Loop: AudioClipLoop{}, Fades: "
                     "AudioClipFades{ApplyConstraintsState: " +
                         RemoteableEnum(1) + "}}",
                     "", MissingMember("LoopOn", "AudioClipLoop")});
    // Both the state's Value and LoopOn are missing, and the error names the first, so the state
    // is read before the loop.
    cases.push_back({"AudioClip{CurrentEnd: RemoteableDouble{}, Loop: AudioClipLoop{}, Fades: "
                     "AudioClipFades{ApplyConstraintsState: RemoteableEnum{}}}",
                     "", MissingMember("Value", "RemoteableEnum")});
    ExpectStepCases(&TranslateV370, {370}, cases);
}

// Only the Value inside Name is replaced; Root keeps its number and place. A name of a single
// space is kept, so names are not trimmed before the check. A scale without Name is accepted, but
// a Name without Value is an error.
TEST(VersionSteps366To367And370To377, V374NamesTheEmptyScaleMajor) {
    ExpectStepCases(&TranslateV374, {374},
                    {{"ScaleInformation{Name: RemoteableString{Value: String \"\"}, Root: Int 3}",
                      "ScaleInformation{Name: RemoteableString{Value: String \"Major\"}, Root: Int 3}"},
                     {"ScaleInformation{Name: RemoteableString{Value: String \"Dorian\"}}", ""},
                     {"ScaleInformation{Name: RemoteableString{Value: String \" \"}}", ""},
                     {"ScaleInformation{Root: Int 3}", ""},
                     {"ScaleInformation{Name: RemoteableString{}}", "", MissingMember("Value", "RemoteableString")}});
}

TEST(VersionSteps366To367And370To377, V375MakesThePingPongDelayADelay) {
    // The order matters: the step adds these members one after another, and a failure leaves the
    // earlier ones in place.
    const std::string added = "DelayLine_CompatibilityMode: " + RemoteableEnum(2) +
                              ", DelayLine_Link: " + NewTimeable("Bool", "Bool", "true") +
                              ", DelayLine_PingPong: " + NewTimeable("Bool", "Bool", "true") +
                              ", Filter_On: " + NewTimeable("Bool", "Bool", "true") +
                              ", Modulation_AmountFilter: " + NewTimeable("Float", "Float", "0") +
                              ", Modulation_AmountTime: " + NewTimeable("Float", "Float", "0");
    // The input lists its members in reverse, so the expected text proves that the step sets the
    // order: defaults first, then the renamed members, then the smoothing mode. That mode is
    // rebuilt from a RemoteableEnum as a timeable with the same number, 3. Absent members are not
    // invented. When Filter_On already exists, the class is already Delay and three defaults have
    // been added by the time the step fails; a transition mode without Value fails after all the
    // defaults.
    ExpectStepCases(
        &TranslateV375, {375},
        {{"PingPongDelay{BeatDelayOffset: F{}, BeatDelayTime: E{}, DelayModeSwitch: D{}, MsDelayTime: C{}, BandWidth: "
          "B{}, MidFreq: A{}, DelayTransitionMode: " +
              RemoteableEnum(3) + ", Feedback: Int 1}",
          "Delay{Feedback: Int 1, " + added +
              ", Filter_Frequency: A{}, Filter_Bandwidth: B{}, DelayLine_PingPongDelayTimeL: C{}, DelayLine_SyncL: "
              "D{}, "
              "DelayLine_SyncedSixteenthL: E{}, DelayLine_OffsetL: F{}, DelayLine_SmoothingMode: " +
              NewTimeable("Enum", "Int", "3") + "}"},
         {"PingPongDelay{}", "Delay{" + added + "}"},
         TStepCase("Delay{}", "", ClassMismatch("Delay")).DirectOnly(),
         {"PingPongDelay{Filter_On: Int 1}",
          "Delay{Filter_On: Int 1, DelayLine_CompatibilityMode: " + RemoteableEnum(2) +
              ", DelayLine_Link: " + NewTimeable("Bool", "Bool", "true") +
              ", DelayLine_PingPong: " + NewTimeable("Bool", "Bool", "true") + "}",
          AlreadyHasMember("Delay", "Filter_On")},
         {"PingPongDelay{DelayTransitionMode: RemoteableEnum{}}",
          "Delay{DelayTransitionMode: RemoteableEnum{}, " + added + "}", MissingMember("Value", "RemoteableEnum")}});
}

TEST(VersionSteps366To367And370To377, V376MakesTheCrossDelayADelay) {
    // Unlike in V375, DelayLine_Link is no default here: it comes from Linked, and a CrossDelay
    // without Linked ends up without it.
    const std::string added = "DelayLine_CompatibilityMode: " + RemoteableEnum(1) +
                              ", DelayLine_PingPong: " + NewTimeable("Bool", "Bool", "false") +
                              ", Filter_On: " + NewTimeable("Bool", "Bool", "false");
    // Left and right settings go to separate L and R members, again in the step's own order and
    // not that of the input. The last case collides on the first default, so the new class name is
    // the only change made before the error.
    ExpectStepCases(
        &TranslateV376, {376},
        {{"CrossDelay{MsDelayRight: I{}, NoteOffsetRight: H{}, BeatDelayEnumR: G{}, SyncModeRight: F{}, MsDelayLeft: "
          "E{}, "
          "NoteOffsetLeft: D{}, BeatDelayEnumL: C{}, SyncModeLeft: B{}, Linked: A{}, DelayTransitionMode: " +
              RemoteableEnum(0) + ", Feedback: Int 1}",
          "Delay{Feedback: Int 1, " + added +
              ", DelayLine_Link: A{}, DelayLine_SyncL: B{}, DelayLine_SyncedSixteenthL: C{}, DelayLine_OffsetL: D{}, "
              "DelayLine_SimpleDelayTimeL: E{}, DelayLine_SyncR: F{}, DelayLine_SyncedSixteenthR: G{}, "
              "DelayLine_OffsetR: "
              "H{}, DelayLine_SimpleDelayTimeR: I{}, DelayLine_SmoothingMode: " +
              NewTimeable("Enum", "Int", "0") + "}"},
         {"CrossDelay{}", "Delay{" + added + "}"},
         TStepCase("PingPongDelay{}", "", ClassMismatch("PingPongDelay")).DirectOnly(),
         {"CrossDelay{DelayLine_CompatibilityMode: Int 1}", "Delay{DelayLine_CompatibilityMode: Int 1}",
          AlreadyHasMember("Delay", "DelayLine_CompatibilityMode")}});
}

// The counter is taken out and added again in wrapped form, which is why it moves behind A. The
// value 5000000000 does not fit into 32 bits and would expose any narrowing on the way, and -1
// must pass unchanged. A plain Int is rejected with a type mismatch and not widened.
TEST(VersionSteps366To367And370To377, V377MakesTheNoteIdCounterRemoteable) {
    ExpectStepCases(
        &TranslateV377, {377},
        {{"NoteIdGenerator{NextId: Int64 5000000000, A: Int 1}",
          "NoteIdGenerator{A: Int 1, NextId: RemoteableInt64{Value: Int64 5000000000}}"},
         {"NoteIdGenerator{NextId: Int64 -1}", "NoteIdGenerator{NextId: RemoteableInt64{Value: Int64 -1}}"},
         {"NoteIdGenerator{A: Int 1}", ""},
         {"NoteIdGenerator{NextId: Int 3}", "",
          "Type mismatch: expected to get a value of type Int64, but the document contained a value of type "
          "Int"}});
}

} // namespace
} // namespace NDocumentVersions
