/*
 * Builds small track documents in memory, runs the device upgrade steps on them and compares
 * parameter values and automation events afterwards. TTrack lays out the tree, AddParameter gives
 * a device parameter an automation target id, AddEnvelope aims an envelope at such an id, and
 * Values reads the events back. That shared number is the link between a parameter and its
 * envelopes, so a test controls what a step reaches by choosing equal or different ids. Error
 * cases run the step inside NodeError and compare the message, in places also what was already
 * written before the failure.
 */
#include "document/versions/DeviceParameterRemaps.h"

#include "document/versions/ParameterAutomationRemap.h"
#include "document/versions/StepNodeAccess.h"
#include "step_testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::Compound;
using step_testing::NodeError;
using step_testing::Value;

// An envelope aimed at the pointee id with one event per value; Int values for enum events, Float
// for float events, Bool for bool events.
LAbstractNode &AddEnvelope(LAbstractNode &envelopes, const char *envelopeClass, std::int32_t pointeeId,
                           const char *eventClass, const std::vector<double> &values) {
    // The count is read before the element is added, so the third argument runs 0, 1, 2 over
    // repeated calls on one list. The returned reference points into the caller's tree and needs
    // that tree to stay alive.
    LAbstractNode *envelope = envelopes.AddNewElement(envelopeClass, NNodeKind::kCompound, envelopes.Count());
    envelope->AddNewCompoundMember("EnvelopeTarget", "EnvelopeTarget")->AddInt("PointeeId", pointeeId);
    LAbstractNode *events = envelope->AddNewCompoundMember("ArrangerAutomation", "Automation")
                                ->AddNewMember("RemoteableList", NNodeKind::kList, "Events");
    for (double value : values) {
        // The event carries no time, as these tests compare values and their order.
        LAbstractNode *event = events->AddNewElement(eventClass, NNodeKind::kCompound, events->Count());
        const TString type(eventClass);
        // The class name decides how the number is stored, because the steps read a value by its
        // type. A 0.5 stays 0.5 in a FloatEvent, becomes true in a BoolEvent and is cut to 0 in an
        // EnumEvent.
        if (type == TString("FloatEvent"))
            event->AddFloat("Value", static_cast<float>(value));
        else if (type == TString("BoolEvent"))
            event->AddBool("Value", value != 0.0);
        else
            event->AddInt("Value", static_cast<std::int32_t>(value));
    }
    return *envelope;
}

// The event values of the envelope as doubles.
std::vector<double> Values(LAbstractNode &envelope) {
    // Needs an envelope that has an Automation/Events list, as the list is used without a null
    // check. A Float value is widened to double, so an expectation that a float can't hold exactly
    // has to be written as a float literal: 0.4f matches a stored 0.4f, while 0.4 would not.
    std::vector<double> values;
    LAbstractNode *events = envelope.NodeAtPath("Automation/Events");
    for (std::int32_t i = 0; i < events->Count(); ++i) {
        LAbstractBaseType &value = Value(events->ElementAt(i)->Member("Value"));
        values.push_back(value.ClassId().Name() == TString("Float") ? value.GetValue<float>()
                                                                    : value.GetValue<std::int32_t>());
    }
    return values;
}

// A track with track envelopes, a main and a freeze sequencer of one clip slot each, and a device
// chain.
struct TTrack {
    // Owns the whole tree. The raw pointers below point into it and are valid for as long as this
    // object holds the track.
    TPtr<LAbstractNode> mTrack = Compound("AudioTrack");
    LAbstractNode *mEnvelopes = nullptr;
    LAbstractNode *mMainClipEnvelopes = nullptr;
    // Stays null when the track is built without a freeze sequencer, so such a test must not add
    // freeze envelopes.
    LAbstractNode *mFreezeClipEnvelopes = nullptr;
    LAbstractNode *mDevices = nullptr;

    // Builds the tree from the track downwards, since each list can be added only once its parent
    // exists. The sequencers and the inner device chain become siblings under the outer
    // DeviceChain member.
    explicit TTrack(bool withFreeze = true) {
        mEnvelopes = mTrack->AddNewCompoundMember("AutomationEnvelopes", "AutomationEnvelopes")
                         ->AddNewMember("RemoteableList", NNodeKind::kList, "Envelopes");
        LAbstractNode *chain = mTrack->AddNewCompoundMember("DeviceChain", "DeviceChain");
        mMainClipEnvelopes = AddClipSlot(*chain->AddNewCompoundMember("MainSequencer", "MainSequencer"));
        if (withFreeze)
            mFreezeClipEnvelopes = AddClipSlot(*chain->AddNewCompoundMember("FreezeSequencer", "FreezeSequencer"));
        mDevices = chain->AddNewCompoundMember("DeviceChain", "DeviceChain")
                       ->AddNewMember("RemoteableList", NNodeKind::kList, "Devices");
    }

    // The outer chain holds the sequencers and the inner one of the same name holds the Devices
    // list. The steps are given the inner one.
    LAbstractNode *DeviceChain() { return mTrack->NodeAtPath("DeviceChain/DeviceChain"); }

    LAbstractNode &AddDevice(const char *className) {
        return *mDevices->AddNewElement(className, NNodeKind::kCompound, mDevices->Count());
    }

    // Returns the envelope list of the single clip, found under the sequencer at
    // ClipSlotList[0]/ClipSlot/Value[0]/Envelopes/Envelopes. The slot and its compound member are
    // separate levels, and so are the two members named Envelopes: a compound with a list inside.
    static LAbstractNode *AddClipSlot(LAbstractNode &sequencer) {
        LAbstractNode *slots = sequencer.AddNewMember("RemoteableList", NNodeKind::kList, "ClipSlotList");
        LAbstractNode *slot = slots->AddNewElement("ClipSlot", NNodeKind::kCompound, 0);
        LAbstractNode *clips = slot->AddNewCompoundMember("ClipSlotValue", "ClipSlot")
                                   ->AddNewMember("RemoteableList", NNodeKind::kList, "Value");
        return clips->AddNewElement("AudioClip", NNodeKind::kCompound, 0)
            ->AddNewCompoundMember("ClipEnvelopes", "Envelopes")
            ->AddNewMember("RemoteableList", NNodeKind::kList, "Envelopes");
    }
};

// A parameter of the device with the automation target id and a manual value.
LAbstractNode &AddParameter(LAbstractNode &device, const char *name, std::int32_t id, double manual, bool isFloat) {
    // The flag picks matching classes for the parameter and its Manual member, and the type of the
    // stored number. The steps find the results at AutomationTarget/Id and Manual/Value below the
    // parameter. With isFloat false the manual value loses any fraction.
    LAbstractNode *parameter = device.AddNewCompoundMember(isFloat ? "TimeableFloat" : "TimeableEnum", name);
    parameter->AddNewCompoundMember("AutomationTarget", "AutomationTarget")->AddInt("Id", id);
    LAbstractNode *value = parameter->AddNewCompoundMember(isFloat ? "RemoteableFloat" : "RemoteableEnum", "Manual");
    if (isFloat)
        value->AddFloat("Value", static_cast<float>(manual));
    else
        value->AddInt("Value", static_cast<std::int32_t>(manual));
    return *parameter;
}

// Room types move up by one: 0 becomes 1, 1 becomes 2 and 2 becomes 3. The parameter has id 7, so
// the envelope aimed at 8 holds the same events as a control and must come back unchanged. Track,
// main clip and freeze clip envelopes are each covered, which shows that the search goes through
// all three places.
TEST(SUpgradeReverbRoomType, RemapsTheAimedTrackAndClipEnvelopes) {
    TTrack track;
    LAbstractNode &reverb = track.AddDevice("Reverb");
    AddParameter(reverb, "RoomType", 7, 1, false);
    LAbstractNode &aimed = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 7, "EnumEvent", {0, 2, 1});
    LAbstractNode &other = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 8, "EnumEvent", {0, 2, 1});
    LAbstractNode &mainClip = AddEnvelope(*track.mMainClipEnvelopes, "ClipEnvelope", 7, "EnumEvent", {1});
    LAbstractNode &freezeClip = AddEnvelope(*track.mFreezeClipEnvelopes, "ClipEnvelope", 7, "EnumEvent", {2});
    SUpgradeReverbRoomType(track.DeviceChain(), *track.mTrack);
    EXPECT_EQ(Values(aimed), (std::vector<double>{1, 3, 2}));
    EXPECT_EQ(Values(other), (std::vector<double>{0, 2, 1}));
    EXPECT_EQ(Values(mainClip), std::vector<double>{2});
    EXPECT_EQ(Values(freezeClip), std::vector<double>{3});
    EXPECT_EQ(Value(reverb.NodeAtPath("RoomType/Manual/Value")).GetValue<int>(), 1); // not touched here
}

// The value 3 has no table entry. Events are rewritten in place and in order, so the leading 0 has
// already become 1 when the error is raised, while the 3 and the 1 behind it keep their old
// values. A failed step therefore leaves a partly converted document.
TEST(SUpgradeReverbRoomType, AValueOutsideTheTableEndsTheStep) {
    TTrack track;
    AddParameter(track.AddDevice("Reverb"), "RoomType", 7, 0, false);
    LAbstractNode &aimed = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 7, "EnumEvent", {0, 3, 1});
    EXPECT_EQ(NodeError([&] { SUpgradeReverbRoomType(track.DeviceChain(), *track.mTrack); }), "Enum out of range");
    EXPECT_EQ(Values(aimed), (std::vector<double>{1, 3, 1}));
}

// Item 11 moves to place 4 and the items from there on make room: 4 becomes 5 and 10 becomes 11,
// while 0 and 3 stay. The device has stages 1 and 3 but no stage 2, so a stage without its
// parameter is passed over and the later ones are still converted.
TEST(SUpgradeGrendtShapers, MovesTheItemsOfEveryStage) {
    TTrack track;
    LAbstractNode &grendt = track.AddDevice("Grendt");
    AddParameter(grendt, "Stage1_Shaper_Type", 1, 0, false);
    AddParameter(grendt, "Stage3_Shaper_Type", 3, 0, false);
    LAbstractNode &first = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 1, "EnumEvent", {11, 4, 3, 10});
    LAbstractNode &third = AddEnvelope(*track.mMainClipEnvelopes, "ClipEnvelope", 3, "EnumEvent", {0, 11});
    SUpgradeGrendtShapers(track.DeviceChain(), *track.mTrack);
    EXPECT_EQ(Values(first), (std::vector<double>{4, 5, 3, 11}));
    EXPECT_EQ(Values(third), (std::vector<double>{0, 4}));

    // After the first run the older envelopes hold values from 0 to 11, which are valid inputs
    // again, so the 12 is what ends this second run.
    AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 3, "EnumEvent", {12});
    EXPECT_EQ(NodeError([&] { SUpgradeGrendtShapers(track.DeviceChain(), *track.mTrack); }), "Enum out of range");
}

// The order changes as a cycle: 1 becomes 2, 2 becomes 3, 3 becomes 1, and 0 stays. Unlike the
// room type step, this one also converts the manual value, here from 1 to 2.
TEST(SUpgradeZephraneAlgorithm, RemapsTheManualValueAndTheAutomation) {
    TTrack track;
    LAbstractNode &zephrane = track.AddDevice("Zephrane");
    AddParameter(zephrane, "Algorithm_Type", 4, 1, false);
    LAbstractNode &aimed = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 4, "EnumEvent", {0, 1, 2, 3});
    track.AddDevice("Reverb"); // another class is passed over
    SUpgradeZephraneAlgorithm(track.DeviceChain(), *track.mTrack);
    EXPECT_EQ(Value(zephrane.NodeAtPath("Algorithm_Type/Manual/Value")).GetValue<int>(), 2);
    EXPECT_EQ(Values(aimed), (std::vector<double>{0, 2, 3, 1}));
}

// The curve joins the points (0.1, 1), (0.3, 0.75), (0.5, 0.5) and (2, 0) with straight lines.
// Below the first point its line is carried on: the slope is -0.25 / 0.2 = -1.25, so an input of 0
// gives 1 + 0.1 * 1.25 = 1.125.
TEST(SCaldroneSpread, RunsThroughTheCurvePoints) {
    struct Case {
        float in;
        float out;
    };
    for (const Case &c : std::vector<Case>{{0.1f, 1.0f}, {0.3f, 0.75f}, {0.5f, 0.5f}, {2.0f, 0.0f}, {0.0f, 1.125f}})
        EXPECT_NEAR(SCaldroneSpread(c.in), c.out, 1e-7f) << c.in;
    // These two points must be hit exactly, without the tolerance used above.
    EXPECT_EQ(SCaldroneSpread(0.5f), 0.5f);
    EXPECT_EQ(SCaldroneSpread(2.0f), 0.0f);
    // The last line falls by 0.5 over 1.5, so 1.5 beyond the last point gives -0.5.
    EXPECT_NEAR(SCaldroneSpread(3.5f), -0.5f, 1e-7f); // no clamp beyond the points
    EXPECT_TRUE(std::isnan(SCaldroneSpread(std::nanf(""))));
}

// One curve is applied to the manual value, both ends of the controller range and the events. It
// falls as the input grows, so Min goes from 0.1 to 1.0 and Max from 2.0 to 0.0. The ends keep
// their places and are not swapped, which leaves Min above Max.
TEST(SUpgradeCaldroneSpread, RedrawsOwnValuesRangeAndAutomation) {
    TTrack track;
    LAbstractNode &caldrone = track.AddDevice("Caldrone");
    LAbstractNode &spread = AddParameter(caldrone, "Spread", 5, 0.3, true);
    LAbstractNode *range = spread.AddNewCompoundMember("MidiControllerRange", "MidiControllerRange");
    range->AddNewCompoundMember("RemoteableFloat", "Min")->AddFloat("Value", 0.1f);
    range->AddNewCompoundMember("RemoteableFloat", "Max")->AddFloat("Value", 2.0f);
    // The results 0.5 and 1.125 have exact float forms, so the events can be compared without a
    // tolerance.
    LAbstractNode &aimed = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 5, "FloatEvent", {0.5, 0.0});
    SUpgradeCaldroneSpread(track.DeviceChain(), *track.mTrack);
    EXPECT_NEAR(Value(spread.NodeAtPath("Manual/Value")).GetValue<float>(), 0.75f, 1e-7f);
    EXPECT_NEAR(Value(spread.NodeAtPath("MidiControllerRange/Min/Value")).GetValue<float>(), 1.0f, 1e-7f);
    EXPECT_EQ(Value(spread.NodeAtPath("MidiControllerRange/Max/Value")).GetValue<float>(), 0.0f);
    EXPECT_EQ(Values(aimed), (std::vector<double>{0.5, 1.125}));
}

// The envelope is aimed at the right id but holds a BoolEvent. A float conversion refuses it with
// its own message instead of skipping the event or reading the flag as a number.
TEST(SUpgradeCaldroneSpread, AnEventOfAnotherClassIsAnError) {
    TTrack track;
    AddParameter(track.AddDevice("Caldrone"), "Spread", 5, 0.3, true);
    AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 5, "BoolEvent", {1});
    EXPECT_EQ(NodeError([&] { SUpgradeCaldroneSpread(track.DeviceChain(), *track.mTrack); }),
              "Unexpected event type while converting a float parameter automation.");
}

TEST(SRemapParameterAutomation, WithoutAnIdOrAFreezeCompoundLessIsRewritten) {
    // With two entries that trade places, any rewritten event differs from its input, so an
    // unchanged value proves that the envelope was not touched.
    const std::array<std::int32_t, 2> swap{1, 0};
    const TParameterRemap remap = TParameterRemap::Enum(swap);
    {
        TTrack track;
        // The parameter gets no AutomationTarget and the envelopes aim at 0. If a missing id were
        // read as 0, both would match and their events would turn into 1.
        LAbstractNode &parameter = *track.AddDevice("Reverb").AddNewCompoundMember("TimeableEnum", "RoomType");
        LAbstractNode &aimed = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 0, "EnumEvent", {0});
        LAbstractNode &clip = AddEnvelope(*track.mMainClipEnvelopes, "ClipEnvelope", 0, "EnumEvent", {0});
        SRemapParameterAutomation(parameter, *track.mTrack, remap);
        EXPECT_EQ(Values(aimed), std::vector<double>{0});
        EXPECT_EQ(Values(clip), std::vector<double>{0});
    }
    {
        // The freeze sequencer is a list here, not a compound: only the main clips are rewritten.
        TTrack track(false);
        LAbstractNode *chain = track.mTrack->Member("DeviceChain");
        chain->AddNewMember("RemoteableList", NNodeKind::kList, "FreezeSequencer");
        LAbstractNode &parameter = AddParameter(track.AddDevice("Reverb"), "RoomType", 2, 0, false);
        LAbstractNode &clip = AddEnvelope(*track.mMainClipEnvelopes, "ClipEnvelope", 2, "EnumEvent", {0, 1});
        SRemapParameterAutomation(parameter, *track.mTrack, remap);
        EXPECT_EQ(Values(clip), (std::vector<double>{1, 0}));
    }
    {
        // An envelope without a target or events is passed over.
        TTrack track;
        LAbstractNode &parameter = AddParameter(track.AddDevice("Reverb"), "RoomType", 2, 0, false);
        // This envelope has no target at all and the next one has the right target but no events.
        // Both stand before the complete one, so its change from 1 to 0 shows that the search goes
        // on after them.
        track.mEnvelopes->AddNewElement("AutomationEnvelope", NNodeKind::kCompound, 0);
        track.mEnvelopes->AddNewElement("AutomationEnvelope", NNodeKind::kCompound, 1)
            ->AddNewCompoundMember("EnvelopeTarget", "EnvelopeTarget")
            ->AddInt("PointeeId", 2);
        LAbstractNode &aimed = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 2, "EnumEvent", {1});
        SRemapParameterAutomation(parameter, *track.mTrack, remap);
        EXPECT_EQ(Values(aimed), std::vector<double>{0});
    }
}

// A Yorra device with engine A's LFO of the generator type and its macro 2 of the manual value.
LAbstractNode &AddYorra(TTrack &track, std::int32_t generatorType, float macro) {
    // Ids 10 and 11 are fixed, so two of these devices on one track share them. The range 0 to 1
    // makes a conversion of its ends visible at both sides.
    LAbstractNode &yorra = track.AddDevice("InstrumentYorra");
    AddParameter(yorra, "YorraVoice_EngineA_Lfo1_GeneratorType", 10, generatorType, false);
    LAbstractNode &macro2 = AddParameter(yorra, "YorraVoice_EngineA_Lfo1_GeneratorMacro2", 11, macro, true);
    LAbstractNode *range = macro2.AddNewCompoundMember("MidiControllerRange", "MidiControllerRange");
    range->AddNewCompoundMember("RemoteableFloat", "Min")->AddFloat("Value", 0.0f);
    range->AddNewCompoundMember("RemoteableFloat", "Max")->AddFloat("Value", 1.0f);
    return yorra;
}

// The macro becomes 1 - 0.6 * value: 0.5 gives 0.7, the range minimum 0 gives 1.0 and the maximum
// 1 gives 0.4. The second device differs in its generator type alone and keeps 0.5.
TEST(SUpgradeYorraLfos, RescalesTheMacroOfGeneratorTypeTwoOnly) {
    TTrack track;
    LAbstractNode &converted = AddYorra(track, 2, 0.5f);
    LAbstractNode &kept = AddYorra(track, 1, 0.5f);
    // Id 11 matches the macro of both devices, so it is the owner passed on by the step, not the
    // id, that keeps this envelope out of reach.
    LAbstractNode &trackEnvelope = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 11, "FloatEvent", {0.5});
    SUpgradeYorraLfos(track.DeviceChain());
    const auto macro = [](LAbstractNode &device, const char *path) {
        return Value(SNodeAtPath(device.Member("YorraVoice_EngineA_Lfo1_GeneratorMacro2"), path)).GetValue<float>();
    };
    EXPECT_EQ(macro(converted, "Manual/Value"), 0.7f);
    EXPECT_EQ(macro(converted, "MidiControllerRange/Min/Value"), 1.0f);
    EXPECT_EQ(macro(converted, "MidiControllerRange/Max/Value"), 0.4f);
    EXPECT_EQ(macro(kept, "Manual/Value"), 0.5f);
    // The device stands for the owner and holds no automation: the track's envelope stays.
    EXPECT_EQ(Values(trackEnvelope), std::vector<double>{0.5});
}

// Passing the track as owner brings in its envelopes and those of its clips, here in the freeze
// sequencer. The manual value 1.0 becomes 0.4 by the same formula as the events.
TEST(SConvertYorraLfoMacro, WithAnOwnerTheAutomationFollows) {
    TTrack track;
    LAbstractNode &yorra = AddYorra(track, 2, 1.0f);
    LAbstractNode *type = yorra.Member("YorraVoice_EngineA_Lfo1_GeneratorType");
    LAbstractNode *macro = yorra.Member("YorraVoice_EngineA_Lfo1_GeneratorMacro2");
    LAbstractNode &aimed = AddEnvelope(*track.mEnvelopes, "AutomationEnvelope", 11, "FloatEvent", {0.0, 1.0});
    LAbstractNode &clip = AddEnvelope(*track.mFreezeClipEnvelopes, "ClipEnvelope", 11, "FloatEvent", {0.5});
    SConvertYorraLfoMacro(type, macro, track.mTrack.Get());
    EXPECT_EQ(Values(aimed), (std::vector<double>{1.0, 0.4f}));
    EXPECT_EQ(Values(clip), std::vector<double>{0.7f});
    EXPECT_EQ(Value(macro->NodeAtPath("Manual/Value")).GetValue<float>(), 0.4f);

    // Without an owner only the manual value changes.
    SConvertYorraLfoMacro(type, macro, nullptr);
    EXPECT_EQ(Value(macro->NodeAtPath("Manual/Value")).GetValue<float>(), SYorraLfoMacro(0.4f));
    EXPECT_EQ(Value(macro->NodeAtPath("MidiControllerRange/Max/Value")).GetValue<float>(), 0.4f);
    EXPECT_EQ(Values(aimed), (std::vector<double>{1.0, 0.4f}));

    // A missing type or macro does nothing; a type without its value is a broken document.
    SConvertYorraLfoMacro(nullptr, macro, track.mTrack.Get());
    SConvertYorraLfoMacro(type, nullptr, track.mTrack.Get());
    EXPECT_EQ(Values(aimed), (std::vector<double>{1.0, 0.4f}));
    // The type is read from Manual/Value before anything is written, so the error leaves the
    // events as they were.
    type->RemoveMember("Manual");
    EXPECT_EQ(NodeError([&] { SConvertYorraLfoMacro(type, macro, track.mTrack.Get()); }),
              "Member \"Manual\" of Class TimeableEnum is missing");
    EXPECT_EQ(Values(aimed), (std::vector<double>{1.0, 0.4f}));
}

} // namespace
} // namespace NDocumentVersions
