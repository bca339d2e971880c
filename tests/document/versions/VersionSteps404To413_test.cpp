/*
 * Checks a run of upgrade steps that move or convert settings of file references, folder
 * preferences, clips, scenes and colours. Each table feeds a step with trees written as text and
 * names the expected tree, or the error together with the tree left at that point. Such leftover
 * trees matter, since they fix the order in which a step reads, removes and adds members. Step 405
 * needs real folders on disk and therefore has a fixture, and step 413 also needs the document
 * root, because a scene can change the width stored in the master track.
 */
#include "document/versions/VersionSteps.h"
#include "remoteable_texts.h"
#include "step_cases.h"
#include "step_errors.h"
#include "step_testing.h"
#include "support/temp_folder.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::ClassMismatch;
using step_testing::ExpectStepCases;
using step_testing::MissingMember;
using step_testing::NodeError;
using step_testing::RemoteableBool;
using step_testing::RemoteableEnum;
using step_testing::RemoteableInt;
using step_testing::TStepCase;

// Shared by the tables of steps 404 and 406, which both meet a Float where an Int is required.
const std::string kIntMismatch =
    "Type mismatch: expected to get a value of type Int, but the document contained a value of type Float";

// The text goes between the quotes as it is, without escaping, so callers should pass plain text.
// Folder paths are passed through here as well.
std::string Text(const std::string &name, const std::string &text) { return name + ": String \"" + text + "\""; }

// A folder reference by path: no "Type" (a reference by path), the path's UTF-16 units in "Data".
std::string Ref(const std::string &name, const std::string &path, const std::string &type = "") {
    // Each char of the path becomes one UTF-16 unit, which is right only for ASCII paths; a
    // multi-byte character would be split into several units. The type text stands directly before
    // Data and must end with its own comma and blank.
    return name + ": FileRef{" + type + "Data: ArrayU8 " +
           step_testing::BytesText(step_testing::PathBytes(std::u16string(path.begin(), path.end()))) + "}";
}

// Writes a bare node without a member name, so the caller puts the name in front. Color works in
// the same way.
std::string UserFloat(float value) { return "UserFloat{Value: Float " + step_testing::FloatText(value) + "}"; }

std::string Color(std::int32_t value) { return "RemoteableDocumentColor{Value: Int " + std::to_string(value) + "}"; }

// Size and checksum are taken over only when HasExtendedInfo is true; when it is false or absent
// both new members are 0, even if the hint holds numbers. The hint itself is removed.
TEST(VersionSteps404To413, V404KeepsTheOriginalSizeAndChecksum) {
    // The hint stands before Path, so the expected texts also show that Path survives when the
    // member in front of it goes.
    const auto hint = [](const std::string &members) {
        return "FileRef{SearchHint: SearchHint{" + members + "}, " + Text("Path", "a") + "}";
    };
    // Both numbers are passed as text. The size of 5000000000 does not fit into 32 bits and so
    // proves that it is carried as an Int64, while the checksum is a signed Int and may be
    // negative.
    const auto kept = [](const std::string &size, const std::string &crc) {
        return "FileRef{" + Text("Path", "a") + ", OriginalFileSize: Int64 " + size + ", OriginalCrc: Int " + crc + "}";
    };
    // With OriginalCrc already present, OriginalFileSize is still added and SearchHint is still
    // there. The step therefore adds the size first, then the checksum, and removes the hint only
    // after both. A hint marked as extended but lacking the numbers gives 0 for each.
    ExpectStepCases(
        &TranslateV404, {404},
        {{hint("HasExtendedInfo: Bool true, FileSize: Int64 5000000000, Crc: Int -7"), kept("5000000000", "-7")},
         {hint("HasExtendedInfo: Bool false, FileSize: Int64 5000000000, Crc: Int -7"), kept("0", "0")},
         {hint("FileSize: Int64 5000000000, Crc: Int -7"), kept("0", "0")},
         {hint("HasExtendedInfo: Bool true"), kept("0", "0")},
         {"FileRef{" + Text("Path", "a") + "}", ""},
         {"FileRef{SearchHint: SearchHint{}, OriginalCrc: Int 3}",
          "FileRef{SearchHint: SearchHint{}, OriginalCrc: Int 3, OriginalFileSize: Int64 0}",
          AlreadyHasMember("FileRef", "OriginalCrc")},
         {hint("HasExtendedInfo: Bool true, Crc: Float 1"), "", kIntMismatch}});
}

// Step 405 treats a reference to a folder that does not exist differently from one that does, so
// these cases need actual folders. The test framework builds a new fixture for each test, which
// gives each its own temporary folder.
class VersionSteps404To413Folders : public ::testing::Test {
protected:
    // Creates two of the three folders the cases name. The third must stay absent.
    void SetUp() override {
        std::filesystem::create_directories(mTemp.file("docs"));
        std::filesystem::create_directories(mTemp.file("presets"));
    }
    std::string Docs() const { return mTemp.file("docs"); }
    std::string Presets() const { return mTemp.file("presets"); }
    // A path that is deliberately not created, for references that have to be passed over.
    std::string Missing() const { return mTemp.file("missing"); }

    zorvant::testing::TempFolder mTemp;
};

// The references stay in the tree, and the path text is added behind them under a new name. A
// reference that is absent, or that leads to no existing folder, still yields the text member, but
// without a path.
TEST_F(VersionSteps404To413Folders, V405MakesPathTextsOfTheFolderReferences) {
    const std::string docs = Ref("DocDir", Docs());
    // CustomDirRef64 wins over CustomDirRef when its folder exists; with the missing folder there,
    // the second reference supplies CustomDir. Where a FileName is present it is joined to the
    // folder with a slash, but without a folder it stands alone, as in "Shell.so". SongPrefData
    // gets its texts one after another, so when Oxil6LibraryPath already exists, Oxil5LibraryPath
    // has been added and RecordDirectory has not.
    std::vector<TStepCase> cases = {
        {"RenderAudioPrefs{" + Ref("DirectoryRef", Docs()) + "}",
         "RenderAudioPrefs{" + Ref("DirectoryRef", Docs()) + ", " + Text("Directory", Docs()) + "}"},
        // Only a reference by path (type 2, or no type) is read.
        {"RenderAudioPrefs{" + Ref("DirectoryRef", Docs(), "Type: Int 1, ") + "}",
         "RenderAudioPrefs{" + Ref("DirectoryRef", Docs(), "Type: Int 1, ") + ", " + Text("Directory", "") + "}"},
        {"RenderAudioPrefs{}", "RenderAudioPrefs{" + Text("Directory", "") + "}"},
        {"FileCachePrefData{" + Ref("CacheDirectoryRef", Docs()) + "}",
         "FileCachePrefData{" + Ref("CacheDirectoryRef", Docs()) + ", " + Text("CacheDirectory", Docs()) + "}"},
        {"VstCrashInfo{" + Ref("Dir", Docs()) + ", " + Text("FileName", "Crash.so") + "}",
         "VstCrashInfo{" + Ref("Dir", Docs()) + ", " + Text("FileName", "Crash.so") + ", " +
             Text("Path", Docs() + "/Crash.so") + "}"},
        {"VstCrashInfo{}", "VstCrashInfo{" + Text("Path", "") + "}"},
        {"VstManager{" + Ref("CustomDirRef64", Docs()) + ", " + Ref("CustomDirRef", Presets()) + "}",
         "VstManager{" + Ref("CustomDirRef64", Docs()) + ", " + Ref("CustomDirRef", Presets()) + ", " +
             Text("CustomDir", Docs()) + "}"},
        {"CrashingVstManager{" + Ref("CustomDirRef64", Missing()) + ", " + Ref("CustomDirRef", Presets()) + "}",
         "CrashingVstManager{" + Ref("CustomDirRef64", Missing()) + ", " + Ref("CustomDirRef", Presets()) + ", " +
             Text("CustomDir", Presets()) + "}"},
        {"VstManager{" + Ref("CustomDirRef", Missing()) + "}",
         "VstManager{" + Ref("CustomDirRef", Missing()) + ", " + Text("CustomDir", "") + "}"},
        {"VstDirScanInfo{" + Ref("Dir", Docs()) + "}",
         "VstDirScanInfo{" + Ref("Dir", Docs()) + ", " + Text("Path", Docs()) + "}"},
        {"VstShellScanInfo{" + Text("FileName", "Shell.so") + "}",
         "VstShellScanInfo{" + Text("FileName", "Shell.so") + ", " + Text("Path", "Shell.so") + "}"},
        {"VstPluginInfo{" + Ref("Dir", Docs()) + ", " + Ref("PresetDirectory", Presets()) + "}",
         "VstPluginInfo{" + Ref("Dir", Docs()) + ", " + Ref("PresetDirectory", Presets()) + ", " +
             Text("Path", Docs()) + ", " + Text("LastPresetFolder", Presets()) + "}"},
        {"FixAllDependenciesOptions{" + Ref("CustomSearchDir", Presets()) + "}",
         "FixAllDependenciesOptions{" + Ref("CustomSearchDir", Presets()) + ", " + Text("CustomSearchPath", Presets()) +
             "}"},
        {"SongPrefData{" + Ref("RecordDirectoryRef", Docs()) + ", " + Ref("LibraryPathRef", Presets()) + "}",
         "SongPrefData{" + Ref("RecordDirectoryRef", Docs()) + ", " + Ref("LibraryPathRef", Presets()) + ", " +
             Text("Oxil5LibraryPath", Presets()) + ", " + Text("Oxil6LibraryPath", "") + ", " +
             Text("RecordDirectory", Docs()) + "}"},
        {"VstDirScanInfo{" + Text("Path", "old") + "}", "", AlreadyHasMember("VstDirScanInfo", "Path")},
        {"SongPrefData{" + Text("Oxil6LibraryPath", "old") + "}",
         "SongPrefData{" + Text("Oxil6LibraryPath", "old") + ", " + Text("Oxil5LibraryPath", "") + "}",
         AlreadyHasMember("SongPrefData", "Oxil6LibraryPath")}};
    // These four classes share one rule: the folder in DocDir is written to DocumentPath.
    for (const char *preferences : {"Preferences", "OxilPreferences", "OxilPreferencesBase", "SongPref"})
        cases.push_back({std::string(preferences) + "{" + docs + "}",
                         std::string(preferences) + "{" + docs + ", " + Text("DocumentPath", Docs()) + "}"});
    ExpectStepCases(&TranslateV405, {405}, cases);
}

// The expected nested node, with its five members in a fixed order. Both actions are written as
// RemoteableEnum even where the clip held a RemoteableInt, as the 5 in the second case does.
std::string FollowAction(const std::string &time, std::int32_t a, std::int32_t b, float chanceA, float chanceB) {
    return "FollowAction: FollowAction{FollowTime: RemoteableDouble{Value: Double " + time +
           "}, FollowActionA: " + RemoteableEnum(a) + ", FollowActionB: " + RemoteableEnum(b) +
           ", FollowChanceA: " + UserFloat(chanceA) + ", FollowChanceB: " + UserFloat(chanceB) + "}";
}

// Five loose members of a clip become one FollowAction node at its end, wherever they stood
// before. Missing ones take the defaults: time 1, both actions 0, chance A 1 and chance B 0.
TEST(VersionSteps404To413, V406GathersTheFollowActionSettings) {
    // The old members are taken out one by one, and each is gone before its value is checked. In
    // the last case FollowTime and the faulty FollowActionA have vanished while FollowActionB is
    // still there. An existing FollowAction is noticed only when the new node is to be added,
    // after FollowActionA has been removed.
    ExpectStepCases(
        &TranslateV406, {406},
        {{"Clip{}", "Clip{" + FollowAction("1", 0, 0, 1.0f, 0.0f) + "}"},
         {"AudioClip{FollowChanceB: " + UserFloat(0.3f) +
              ", FollowTime: RemoteableDouble{Value: Double 8}, Name: Int "
              "1, FollowActionA: " +
              RemoteableEnum(2) + ", FollowActionB: " + RemoteableInt(5) + ", FollowChanceA: " + UserFloat(0.7f) + "}",
          "AudioClip{Name: Int 1, " + FollowAction("8", 2, 5, 0.7f, 0.3f) + "}"},
         // A member without a value gives its default and goes.
         {"MidiClip{FollowTime: RemoteableDouble{}, FollowChanceA: UserFloat{}}",
          "MidiClip{" + FollowAction("1", 0, 0, 1.0f, 0.0f) + "}"},
         {"MidiClip{FollowAction: FollowAction{}, FollowActionA: " + RemoteableEnum(2) + "}",
          "MidiClip{FollowAction: FollowAction{}}", "Unexpected member FollowAction"},
         {"Clip{FollowTime: RemoteableDouble{Value: Double 8}, FollowActionA: RemoteableEnum{Value: Float 1}, "
          "FollowActionB: " +
              RemoteableEnum(2) + "}",
          "Clip{FollowActionB: " + RemoteableEnum(2) + "}", kIntMismatch}});
}

// The scene's plain Value text moves into a RemoteableString called Name, placed behind the other
// members. A scene without Value gets the Name member all the same.
TEST(VersionSteps404To413, V407GivesScenesANameMember) {
    ExpectStepCases(&TranslateV407, {407},
                    {{"Scene{" + Text("Value", "Verse") + ", Tempo: Int 1}",
                      "Scene{Tempo: Int 1, Name: RemoteableString{" + Text("Value", "Verse") + "}}"},
                     {"Scene{}", "Scene{Name: RemoteableString{" + Text("Value", "") + "}}"},
                     {"Scene{Name: RemoteableString{}, " + Text("Value", "Verse") + "}", "", "Unexpected member Name"},
                     // The value goes also when it holds no text.
                     {"Scene{Value: Int 3}", "Scene{}",
                      "Type mismatch: expected to get a value of type String, but the document contained a value of "
                      "type Int"}});
}

// Two ranges of indices are mapped onto one run of colours. From 140 to 199 the step subtracts
// 140, so 145 gives 5 and 199 gives 59; from 278 to 287 it subtracts 218, so 278 gives 60 and 287
// gives 69. The other indices tried here, 3, 200 and 288, give -1, as does a track without an
// index.
TEST(VersionSteps404To413, V411ReplacesColourIndicesByDocumentColours) {
    // ColorIndex stands before Name here, and Color after it in the counterpart below, because the
    // step removes the old member and appends the new one.
    const auto indexed = [](const std::string &className, std::int32_t index) {
        return className + "{ColorIndex: " + RemoteableInt(index) + ", Name: Int 1}";
    };
    const auto colored = [](const std::string &className, std::int32_t color) {
        return className + "{Name: Int 1, Color: " + Color(color) + "}";
    };
    std::string macros;
    // A group device ends up with all eight macro colours in ascending order, although the case
    // stores only two indices and lists 7 before 3. Index 141 at macro 3 gives 1, index 287 at
    // macro 7 gives 69, and the other six get -1. Each entry starts with a comma, so the text can
    // follow the Name member directly.
    for (std::int32_t i = 0; i < 8; ++i)
        macros += ", MacroColor[" + std::to_string(i) + "]: " + Color(i == 3 ? 1 : i == 7 ? 69 : -1);
    // An index node without a Value is read as no colour on a track, but is an error in a macro.
    // The macros are handled one at a time: with MacroColor[1] already present, MacroColor[0] has
    // been written before the step stops. Clips only have the member renamed, so 145 stays 145 and
    // is not turned into 5.
    ExpectStepCases(&TranslateV411, {411},
                    {{indexed("AudioTrack", 145), colored("AudioTrack", 5)},
                     {indexed("MidiTrack", 280), colored("MidiTrack", 62)},
                     {indexed("Track", 3), colored("Track", -1)},
                     {indexed("Scene", 140), colored("Scene", 0)},
                     {indexed("DrumBranch", 199), colored("DrumBranch", 59)},
                     {indexed("InstrumentBranch", 200), colored("InstrumentBranch", -1)},
                     {indexed("MasterTrack", 278), colored("MasterTrack", 60)},
                     {indexed("MidiBrowserTrack", 287), colored("MidiBrowserTrack", 69)},
                     {indexed("ReturnBranch", 288), colored("ReturnBranch", -1)},
                     {"GroupTrack{Name: Int 1}", colored("GroupTrack", -1)},
                     {"SendTrack{ColorIndex: RemoteableInt{}, Name: Int 1}", colored("SendTrack", -1)},
                     {"AudioTrack{Color: " + Color(4) + ", ColorIndex: " + RemoteableInt(145) + "}", "",
                      AlreadyHasMember("AudioTrack", "Color")},
                     {"InstrumentGroupDevice{MacroColorIndex[7]: " + RemoteableInt(287) +
                          ", MacroColorIndex[3]: " + RemoteableInt(141) + ", Name: Int 1}",
                      "InstrumentGroupDevice{Name: Int 1" + macros + "}"},
                     {"MidiGroupDevice{MacroColor[1]: " + Color(2) + "}",
                      "MidiGroupDevice{MacroColor[1]: " + Color(2) + ", MacroColor[0]: " + Color(-1) + "}",
                      AlreadyHasMember("MidiGroupDevice", "MacroColor[1]")},
                     {"GroupDevice{MacroColorIndex[0]: RemoteableInt{}}", "", MissingMember("Value", "RemoteableInt")},
                     // A clip keeps its colour value.
                     {"AudioClip{ColorIndex: " + RemoteableInt(145) + ", Name: Int 1}", colored("AudioClip", 145)},
                     {"MidiClip{Name: Int 1}", ""},
                     {"Clip{ColorIndex: " + RemoteableEnum(3) + "}", "", ClassMismatch("RemoteableEnum")}});
}

// Uses the same mapping as step 411, so 150 gives 10 and 279 gives 61, but presets hold the index
// as a plain Int and not inside a RemoteableInt. The result goes into DocumentColorIndex, which is
// -1 when there was no index.
TEST(VersionSteps404To413, V412GivesBranchPresetsADocumentColourIndex) {
    ExpectStepCases(
        &TranslateV412, {412},
        {{"DrumBranchPreset{ColorIndex: Int 150, Name: Int 1}",
          "DrumBranchPreset{Name: Int 1, DocumentColorIndex: Int 10}"},
         {"AudioEffectBranchPreset{ColorIndex: Int 279}", "AudioEffectBranchPreset{DocumentColorIndex: Int 61}"},
         {"MidiEffectBranchPreset{ColorIndex: Int 3}", "MidiEffectBranchPreset{DocumentColorIndex: Int -1}"},
         {"InstrumentBranchPreset{}", "InstrumentBranchPreset{DocumentColorIndex: Int -1}"},
         {"GroupDeviceBranchPreset{ColorIndex: Int 150, DocumentColorIndex: Int 2}", "",
          AlreadyHasMember("GroupDeviceBranchPreset", "DocumentColorIndex")}});
}

// A song whose master track has the session column width, with one scene of the members.
std::string Song(std::int32_t width, const std::string &scene) {
    // The width and the scene are in separate branches of the song, so a step that is given the
    // scene can reach the width only through the root.
    return "Song{MasterTrack: MasterTrack{DeviceChain: DeviceChain{TrackDevice: "
           "TrackDevice{ViewStateSesstionTrackWidth: " +
           RemoteableInt(width) + "}}}, Scenes: RemoteableList[Scene{" + scene + "}]}";
}

std::string Name(const std::string &text) { return "Name: RemoteableString{" + Text("Value", text) + "}"; }

// A tempo or time signature found in a scene's name becomes a setting of its own, and the session
// column is widened to make room. A tempo calls for at least 150 and a time signature for at least
// 188; a larger width stays, so 160 grows to 188 for a signature while 200 is left alone for a
// tempo.
TEST(VersionSteps404To413, V413TakesTempoAndTimeSignatureOutOfSceneNames) {
    // For scenes that the step must leave as they are, or for names in which it finds nothing to
    // take.
    const auto scene = [](std::int32_t width, const std::string &members) {
        return TStepCase(Song(width, members)).At("Scenes/0");
    };
    // Takes the column width before and after as well as the scene's members, since one call can
    // change both places in the song.
    const auto upgraded = [](std::int32_t width, const std::string &before, std::int32_t after,
                             const std::string &members) {
        TStepCase c(Song(width, before), Song(after, members));
        return c.At("Scenes/0");
    };
    // A tempo that is taken over is also switched on, so the value and its flag are expected
    // together and in this order.
    const std::string tempo120 = "Tempo: " + UserFloat(120.0f) + ", IsTempoEnabled: " + RemoteableBool(true);
    // The name's 3/4 is expected as the number 200, again followed by its flag.
    const std::string signature34 =
        "TimeSignatureId: " + RemoteableInt(200) + ", IsTimeSignatureEnabled: " + RemoteableBool(true);
    // A Name node without a Value is an error, whereas a scene without any Name is simply passed
    // over.
    TStepCase failing(Song(100, "Name: RemoteableString{}"), "", "Name member should have a value.");
    // Only the matched characters are cut, and the blanks around them stay: "Intro 120 BPM 3/4 x"
    // keeps three blanks before the x. An existing Tempo blocks the tempo search but not the one
    // for the signature. An existing IsTempoEnabled blocks nothing and keeps its value, so a false
    // flag stays false beside the new Tempo. The unit is also found in lower case and without a
    // blank, as in "140bpm".
    ExpectStepCases(
        &TranslateV413, {413},
        {upgraded(100, Name("Verse 120 BPM"), 150, Name("Verse ") + ", " + tempo120),
         upgraded(100, Name("Bridge 3/4"), 188, Name("Bridge ") + ", " + signature34),
         upgraded(160, Name("Bridge 3/4"), 188, Name("Bridge ") + ", " + signature34),
         upgraded(200, Name("Verse 120 BPM"), 200, Name("Verse ") + ", " + tempo120),
         upgraded(100, Name("Intro 120 BPM 3/4 x"), 188, Name("Intro   x") + ", " + tempo120 + ", " + signature34),
         // A scene that has the setting keeps its text in the name.
         upgraded(100, Name("Verse 120 BPM 3/4") + ", Tempo: " + UserFloat(90.0f), 188,
                  Name("Verse 120 BPM ") + ", Tempo: " + UserFloat(90.0f) + ", " + signature34),
         upgraded(100, Name("Verse 120 BPM") + ", IsTempoEnabled: " + RemoteableBool(false), 150,
                  Name("Verse ") + ", IsTempoEnabled: " + RemoteableBool(false) + ", Tempo: " + UserFloat(120.0f)),
         scene(100, Name("Verse")), scene(100, "Color: Int 1"), failing.At("Scenes/0"),
         // Without the master track's width the settings are still taken.
         TStepCase("Song{Scenes: RemoteableList[Scene{" + Name("Fast 140bpm") + "}]}",
                   "Song{Scenes: RemoteableList[Scene{" + Name("Fast ") + ", Tempo: " + UserFloat(140.0f) +
                       ", IsTempoEnabled: " + RemoteableBool(true) + "}]}")
             .At("Scenes/0")});
}

// The root is demanded before the scene is touched.
TEST(VersionSteps404To413, V413NeedsTheRoot) {
    const TPtr<LAbstractNode> scene = step_testing::Tree("Scene{" + Name("Verse 120 BPM") + "}");
    EXPECT_EQ(NodeError([&] { TranslateV413(scene.Get(), nullptr); }), "Version step 413 needs the document root");
    // The name still holds its tempo text, so the failed call has not left the scene half
    // converted.
    EXPECT_EQ(step_testing::TreeText(*scene), step_testing::Canonical("Scene{" + Name("Verse 120 BPM") + "}"));
}

} // namespace
} // namespace NDocumentVersions
