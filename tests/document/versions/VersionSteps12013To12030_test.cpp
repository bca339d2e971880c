/*
 * Checks the document upgrade steps 12020 to 12030, one step per call, on small node trees written
 * as text. A row pairs an input tree with the tree expected after the step and, where the step
 * must refuse the input, with the error it must raise. Small helpers build the texts that several
 * rows share, so that input and result differ just in the values under test. Rows that end in an
 * error also pin how far the step has got by then, because edits made before the error stay in the
 * tree.
 */
#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::BoolText;
using step_testing::ClassMismatch;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::RemoteableBool;
using step_testing::RemoteableInt;
using step_testing::TStepCase;

// Renamed members are expected behind the untouched ones: B stood last in the first input and
// comes first in its result. Keep that order when adding a row, since the step takes a member out
// and appends it under its new name.
TEST(VersionSteps12013To12030, V12020MakesTheMainTrack) {
    // Four things must change together here: the classes of the track, its device chain and its
    // track device, and the effective name Master.
    const std::string master = "MasterTrack: MasterTrack{DeviceChain: MasterTrackDeviceChain{TrackDevice: "
                               "MasterTrackDevice{}}, Name: TrackName{EffectiveName: N{Value: String \"Master\"}}}";
    const std::string main = "MainTrack: MainTrack{DeviceChain: MainTrackDeviceChain{TrackDevice: "
                             "MainTrackDevice{}}, Name: TrackName{EffectiveName: N{Value: String \"Main\"}}}";
    // A is there to be lost: when SessionScrollerPos is lifted into the song, the rest of
    // SongMasterValues goes with its container. Without a SessionScrollerPos the container stays,
    // as the third row shows.
    const std::string values = "SongMasterValues: SongMasterValues{A: Int 1, SessionScrollerPos: P{X: Int 3}}";
    // The error rows fix the order of work. Classes change from the outside in, so the track and
    // its chain are already converted when MixerDevice is refused. In the last row
    // SongMasterValues is already gone when the existing SessionScrollPos blocks the insertion.
    ExpectStepCases(&TranslateV12020, {12020},
                    {{"Song{" + master + ", AutoColorPickerForReturnAndMasterTracks: " + RemoteableBool(true) + ", " +
                          values + ", B: Int 2}",
                      "Song{B: Int 2, " + main + ", AutoColorPickerForReturnAndMainTracks: " + RemoteableBool(true) +
                          ", SessionScrollPos: P{X: Int 3}}"},
                     // Without a master track the flag and the scroll position still move.
                     {"OxilDocument{AutoColorPickerForReturnAndMasterTracks: Int 1, " + values + "}",
                      "OxilDocument{AutoColorPickerForReturnAndMainTracks: Int 1, SessionScrollPos: P{X: Int 3}}"},
                     {"Song{MasterTrack: MasterTrack{Name: TrackName{}}, SongMasterValues: SongMasterValues{A: Int 1}}",
                      "Song{SongMasterValues: SongMasterValues{A: Int 1}, MainTrack: MainTrack{Name: TrackName{}}}"},
                     {"Song{MasterTrack: AudioTrack{}}", "", ClassMismatch("AudioTrack")},
                     {"Song{MasterTrack: MasterTrack{DeviceChain: MasterTrackDeviceChain{TrackDevice: MixerDevice{}}}}",
                      "Song{MasterTrack: MainTrack{DeviceChain: MainTrackDeviceChain{TrackDevice: MixerDevice{}}}}",
                      ClassMismatch("MixerDevice")},
                     // The master track has its new class when its rename is refused.
                     {"Song{MasterTrack: MasterTrack{}, MainTrack: MainTrack{}}",
                      "Song{MasterTrack: MainTrack{}, MainTrack: MainTrack{}}", AlreadyHasMember("Song", "MainTrack")},
                     {"Song{" + values + ", SessionScrollPos: Int 1}", "Song{SessionScrollPos: Int 1}",
                      AlreadyHasMember("Song", "SessionScrollPos")}});
}

// Puts both routables into one chain, so that a single row can show that the output and the input
// target are matched separately.
std::string Chain(const std::string &output, const std::string &input) {
    return "AudioTrackDeviceChain{AudioOutputRoutable: Routable{Target: RemoteableString{Value: String \"" + output +
           "\"}}, AudioInputRoutable: Routable{Target: RemoteableString{Value: String \"" + input + "\"}}}";
}

TEST(VersionSteps12013To12030, V12021RenamesTheMainRoutingTargets) {
    // The third row swaps the two texts: AudioIn/Master is not recognised as an output target, nor
    // AudioOut/Master as an input target. A routable may lack its Target, but a Target without a
    // Value is an error.
    ExpectStepCases(&TranslateV12021, {12021},
                    {{Chain("AudioOut/Master", "AudioIn/Master"), Chain("AudioOut/Main", "AudioIn/Main")},
                     // Only the exact texts change.
                     {Chain("AudioOut/Master/1", "AudioIn/Master2"), ""},
                     {Chain("AudioIn/Master", "AudioOut/Master"), ""},
                     {"MidiTrackDeviceChain{AudioOutputRoutable: Routable{}}", ""},
                     {"MidiTrackDeviceChain{AudioOutputRoutable: Routable{Target: RemoteableString{}}}", "",
                      MissingMember("Value", "RemoteableString")}});
}

std::string Fold(bool foldIn, std::int32_t mode) {
    return "Song{MidiFoldIn: " + RemoteableBool(foldIn) + ", MidiFoldMode: " + RemoteableInt(mode) + "}";
}

TEST(VersionSteps12013To12030, V12022AndV12023SetFoldModeAndKey) {
    // Mode 2 becomes -99 while MidiFoldIn is false and stays 2 while it is true. A mode that is
    // absent or holds no value is passed over without an error.
    ExpectStepCases(&TranslateV12022, {12022},
                    {{Fold(false, 2), Fold(false, -99)},
                     {Fold(true, 2), ""},
                     {"Song{MidiFoldIn: " + RemoteableBool(false) + "}", ""},
                     {"Song{MidiFoldIn: " + RemoteableBool(false) + ", MidiFoldMode: RemoteableInt{}}", ""}});
    // A stored false is turned into true. The step does not create InKey where it is absent, nor a
    // value where InKey has none.
    ExpectStepCases(&TranslateV12023, {12023},
                    {{"Song{InKey: " + RemoteableBool(false) + "}", "Song{InKey: " + RemoteableBool(true) + "}"},
                     {"Song{InKey: RemoteableBool{}}", ""},
                     {"Song{A: Int 1}", ""}});
}

TEST(VersionSteps12013To12030, V12024RenamesTheFirstPatchReference) {
    // The second VxDPatchRef keeps its class because the step looks no further than the first
    // element. An empty list or a missing PatchSlot is accepted, while a first element of another
    // class, or a PatchSlot without its Value, raises an error.
    ExpectStepCases(&TranslateV12024, {12024},
                    {{"VxDevice{PatchSlot: S{Value: RemoteableList[VxDPatchRef{A: Int 1}, VxDPatchRef{}]}}",
                      "VxDevice{PatchSlot: S{Value: RemoteableList[VxPatchRef{A: Int 1}, VxDPatchRef{}]}}"},
                     {"VxDeviceInstrument{PatchSlot: S{Value: RemoteableList[]}}", ""},
                     {"VxDevice{A: Int 1}", ""},
                     {"VxDevice{PatchSlot: S{Value: RemoteableList[PatchRef{}]}}", "", ClassMismatch("PatchRef")},
                     {"VxDevice{PatchSlot: S{}}", "", MissingMember("Value", "S")}});
}

TEST(VersionSteps12013To12030, V12025KeepsTheFirstNoteRange) {
    // Low and High differ, 3 and 90, so a result that swapped or merged them would fail.
    const std::string range = "NoteRangeByNoteIndex{Low: " + RemoteableInt(3) + ", High: " + RemoteableInt(90) + "}";
    // The list is replaced by its first element, which becomes a NoteRange at the end of the
    // tuning system. If the list is empty or starts with another class, the member is dropped: in
    // the third row the usable range in second place is not searched for.
    ExpectStepCases(
        &TranslateV12025, {12025},
        {{"TuningSystem{AllowedNoteRange: R{Value: RemoteableList[" + range + ", NoteRangeByNoteIndex{}]}, A: Int 1}",
          "TuningSystem{A: Int 1, AllowedNoteRange: NoteRange{Low: " + RemoteableInt(3) +
              ", High: " + RemoteableInt(90) + "}}"},
         {"TuningSystem{AllowedNoteRange: R{Value: RemoteableList[]}, A: Int 1}", "TuningSystem{A: Int 1}"},
         {"TuningSystem{AllowedNoteRange: R{Value: RemoteableList[NoteRangeByFrequency{}, " + range + "]}}",
          "TuningSystem{}"},
         {"TuningSystem{A: Int 1}", ""},
         {"TuningSystem{AllowedNoteRange: R{}}", "", MissingMember("Value", "R")}});
}

TEST(VersionSteps12013To12030, V12026MakesEditorLaneModels) {
    // Elements are converted one after another in both lists. In the last row the first lane is
    // converted, Lane stops the step, and the third element therefore still has its old class.
    ExpectStepCases(
        &TranslateV12026, {12026},
        {{"Song{ExpressionLanes: RemoteableList[ExpressionLane{A: Int 1}, ExpressionLane{}], ContentLanes: "
          "RemoteableList[ExpressionLane{}]}",
          "Song{ExpressionLanes: RemoteableList[MidiEditorLaneModel{A: Int 1}, MidiEditorLaneModel{}], ContentLanes: "
          "RemoteableList[MidiEditorLaneModel{}]}"},
         {"Song{ContentLanes: RemoteableList[], A: Int 1}", ""},
         {"Song{ExpressionLanes: RemoteableList[ExpressionLane{}, Lane{}, ExpressionLane{}]}",
          "Song{ExpressionLanes: RemoteableList[MidiEditorLaneModel{}, Lane{}, ExpressionLane{}]}",
          ClassMismatch("Lane")}});
}

// The expected state of the detail flags that vary between rows. In each row below, mSecondClip is
// the opposite of mMainClip.
struct TDetail {
    bool mMainClip;
    bool mMainDevice;
    bool mHiddenClip;
    bool mHiddenDevice;
    bool mSecondClip;
};

// Builds the expected document, with the six new flags in the order in which the step appends
// them. The text in before holds the members that survive, such as the chooser. The device flag of
// the second window is fixed to false because it has that value in every row.
std::string Detail(const std::string &before, const TDetail &d) {
    const auto flag = [](const std::string &name, bool value) {
        return ", ViewState" + name + "DetailOpen: " + RemoteableBool(value);
    };
    return "OxilDocument{A: Int 1" + before + flag("MainWindowClip", d.mMainClip) +
           flag("MainWindowDevice", d.mMainDevice) + flag("MainWindowHiddenOtherDocViewTypeClip", d.mHiddenClip) +
           flag("MainWindowHiddenOtherDocViewTypeDevice", d.mHiddenDevice) + flag("SecondWindowClip", d.mSecondClip) +
           flag("SecondWindowDevice", false) + "}";
}

// The three flags that the step reads and removes: Detail writes none of them, so a leftover one
// would fail the comparison.
std::string OldFlags(bool arranger, bool session, bool sample) {
    return ", ViewStateArrangerHasDetail: " + RemoteableBool(arranger) +
           ", ViewStateSessionHasDetail: " + RemoteableBool(session) +
           ", ViewStateDetailIsSample: " + RemoteableBool(sample);
}

TEST(VersionSteps12013To12030, V12027OpensTheDetailViewsOfBothWindows) {
    // The step is given the document as its own root, so the chooser is read from the same node.
    const std::string chooser2 = ", ChooserBar: RemoteableInt{Value: Int 2}";
    // With chooser 2 the main window follows the arranger flag and the hidden view the session
    // flag; without a chooser it is the other way round. The sample flag picks clip or device.
    // Second row: arranger false closes both main views, session true with sample true opens the
    // hidden clip view. The first row gives the defaults, which act like both detail flags true
    // and sample false. In the last row four flags are already added when the fifth is refused.
    ExpectStepCases(
        &TranslateV12027, {12027},
        {{"OxilDocument{A: Int 1}", Detail("", {false, true, false, true, true})},
         {"OxilDocument{A: Int 1" + chooser2 + OldFlags(false, true, true) + "}",
          Detail(chooser2, {false, false, true, false, true})},
         {"OxilDocument{A: Int 1" + OldFlags(false, true, true) + "}", Detail("", {true, false, false, false, false})},
         {"OxilDocument{A: Int 1" + chooser2 + OldFlags(true, false, false) + "}",
          Detail(chooser2, {false, true, false, false, true})},
         // A flag without a value counts as missing.
         {"OxilDocument{A: Int 1, ViewStateDetailIsSample: RemoteableBool{}, ChooserBar: RemoteableInt{}}",
          Detail(", ChooserBar: RemoteableInt{}", {false, true, false, true, true})},
         {"OxilDocument{A: Int 1, ViewStateSecondWindowClipDetailOpen: Int 0}",
          "OxilDocument{A: Int 1, ViewStateSecondWindowClipDetailOpen: Int 0, ViewStateMainWindowClipDetailOpen: " +
              RemoteableBool(false) + ", ViewStateMainWindowDeviceDetailOpen: " + RemoteableBool(true) +
              ", ViewStateMainWindowHiddenOtherDocViewTypeClipDetailOpen: " + RemoteableBool(false) +
              ", ViewStateMainWindowHiddenOtherDocViewTypeDeviceDetailOpen: " + RemoteableBool(true) + "}",
          AlreadyHasMember("OxilDocument", "ViewStateSecondWindowClipDetailOpen")}});
    // Without a root, and with a root of another chooser.
    const TPtr<LAbstractNode> document =
        step_testing::Tree("OxilDocument{A: Int 1" + OldFlags(false, true, true) + "}");
    // The document itself has no chooser here, so the result can match the second row of the table
    // only if the step reads the chooser from the root it is given.
    const TPtr<LAbstractNode> root = step_testing::Tree("Root{ChooserBar: RemoteableInt{Value: Int 2}}");
    TranslateV12027(document.Get(), root.Get());
    EXPECT_EQ(step_testing::TreeText(*document),
              step_testing::Canonical(Detail("", {false, false, true, false, true})));
    const TPtr<LAbstractNode> alone = step_testing::Tree("OxilDocument{A: Int 1" + OldFlags(false, true, true) + "}");
    // A null root is allowed and counts as having no chooser, which gives the same flags as the
    // third row.
    TranslateV12027(alone.Get(), nullptr);
    EXPECT_EQ(step_testing::TreeText(*alone), step_testing::Canonical(Detail("", {true, false, false, false, false})));
}

TEST(VersionSteps12013To12030, RenamesAndRemovalsOfVersions12028To12030) {
    // The two renames are independent, so either member may be missing. A new name that is already
    // taken is an error, and the old member then stays in place.
    ExpectStepCases(&TranslateV12028, {12028},
                    {{"OxilDocumentViewStates{SessionMixer: Int 1, ArrangerMixer: Int 2, A: Int 3}",
                      "OxilDocumentViewStates{A: Int 3, SessionVolume: Int 1, ArrangerVolume: Int 2}"},
                     {"OxilDocumentViewStates{ArrangerMixer: Int 2}", "OxilDocumentViewStates{ArrangerVolume: Int 2}"},
                     {"OxilDocumentViewStates{SessionMixer: Int 1, SessionVolume: Int 2}", "",
                      AlreadyHasMember("OxilDocumentViewStates", "SessionVolume")}});
    // The input lists the arranger member first but the result lists the session one first: the
    // order comes from the step, not from the document. OxilDocumentViewStates is accepted too and
    // passes through as it is.
    ExpectStepCases(&TranslateV12029, {12029},
                    {{"SongPrefData{ArrangerTrackDelay: Int 2, SessionTrackDelay: Int 1}",
                      "SongPrefData{SessionTrackOptions: Int 1, ArrangerTrackOptions: Int 2}"},
                     {"OxilDocumentViewStates{A: Int 1}", ""},
                     {"SongPrefData{ArrangerTrackDelay: Int 2, ArrangerTrackOptions: Int 1}", "",
                      AlreadyHasMember("SongPrefData", "ArrangerTrackOptions")}});
    // The three removed members are mixed with A, and not in one block, to show that they are
    // found by name and that their neighbour survives. None of them has to be present.
    ExpectStepCases(&TranslateV12030, {12030},
                    {{"InstrumentYorra{YorraVoice_EngineB_EnvelopeDelay: Int 1, A: Int 2, YorraVoice_LinkLfo2: Int 3, "
                      "YorraVoice_EngineA_EnvelopeDelay: Int 4}",
                      "InstrumentYorra{A: Int 2}"},
                     {"InstrumentYorra{A: Int 2}", ""}});
}

} // namespace
} // namespace NDocumentVersions
