/*
 * Checks how the step to version 403 turns the old parts of a FileRef into the texts Path and
 * RelativePath. The small functions at the top write fragments of the tree notation, which the
 * test joins into documents before and after the step. Path comes from Data if that file exists
 * and otherwise from the search hint, so the test needs real files in a temporary folder.
 */
#include "document/versions/VersionSteps.h"
#include "step_cases.h"
#include "step_errors.h"
#include "step_testing.h"
#include "support/temp_folder.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <string>

namespace NDocumentVersions {
namespace {

using step_testing::AlreadyHasMember;
using step_testing::ExpectStepCases;

std::string Text(const std::string &name, const std::string &text) { return name + ": String \"" + text + "\""; }

// The "Data" of an old reference: the path's UTF-16 units and the terminating zero.
std::string Data(const std::string &path) {
    // Each char becomes one UTF-16 unit without decoding, so the paths given here have to be
    // ASCII.
    return "Data: ArrayU8 " +
           step_testing::BytesText(step_testing::PathBytes(std::u16string(path.begin(), path.end())));
}

std::string Dirs(const std::string &name, const std::string &elements) {
    return name + ": RemoteableList[" + elements + "]";
}

std::string Dir(const std::string &dir) { return "PathHintElement{Dir: String \"" + dir + "\"}"; }

TEST(VersionStep403, V403MakesThePathTexts) {
    const zorvant::testing::TempFolder temp;
    // The file has to be on disk, since the step accepts the path in Data only if it finds the
    // file. The other path, missing.wav, is deliberately not written.
    temp.write("kick.wav", "RIFF");
    const std::string kick = temp.file("kick.wav");
    const std::string missing = temp.file("missing.wav");
    // The folders are joined with Name, so a, b and x.wav give a/b/x.wav. With HasRelativePath
    // false the same list is dropped unused.
    const std::string relative = "HasRelativePath: Bool true, " + Dirs("RelativePath", Dir("a") + ", " + Dir("b"));
    // The hint's folders and Name give /music/drums/x.wav. The step then removes PathHint and
    // MaxCrcSize from the hint and keeps FileSize.
    const std::string hint = "SearchHint: SearchHint{" + Dirs("PathHint", Dir("/music") + ", " + Dir("drums")) +
                             ", MaxCrcSize: Int 9, FileSize: Int64 5}";
    // Each case gives the tree before, the tree after and, where the step fails, the error. A
    // reference without Type is treated like type 1. In the third case the folders a, parent and b
    // make a/../b/x.wav, which is normalized to b/x.wav. The case with an existing Path shows the
    // order of work: Name is already gone and RelativePath already added when adding Path fails,
    // so the node is left partly converted.
    ExpectStepCases(
        &TranslateV403, {403},
        {{"FileRef{" + Text("Name", "kick.wav") + ", " + Data(kick) +
              ", RefersToFolder: Bool false, LivePackName: " + "String \"\"}",
          "FileRef{LivePackName: String \"\", " + Text("Path", kick) + "}"},
         {"FileRef{" + relative + ", " + Text("Name", "x.wav") + ", " + Data(kick) + "}",
          "FileRef{" + Text("RelativePath", "a/b/x.wav") + ", " + Text("Path", kick) + "}"},
         // An empty "Dir" stands for the parent folder, an element without "Dir" for nothing; the joined
         // path is written in its normal form.
         {"FileRef{HasRelativePath: Bool true, " +
              Dirs("RelativePath", Dir("a") + ", " + Dir("") + ", PathHintElement{}, " + Dir("b")) + ", " +
              Text("Name", "x.wav") + ", " + Data(kick) + "}",
          "FileRef{" + Text("RelativePath", "b/x.wav") + ", " + Text("Path", kick) + "}"},
         {"FileRef{HasRelativePath: Bool false, " + Dirs("RelativePath", Dir("a")) + ", " + Text("Name", "x.wav") +
              ", " + Data(kick) + "}",
          "FileRef{" + Text("Path", kick) + "}"},
         // A missing file without a search hint keeps its name as the relative path.
         {"FileRef{" + Text("Name", "x.wav") + ", " + Data(missing) + "}",
          "FileRef{" + Text("RelativePath", "x.wav") + ", " + Text("Path", "") + "}"},
         // Only a reference of type 1 is taken by its data; the others go to the search hint.
         {"FileRef{Type: Int 2, " + Text("Name", "x.wav") + ", " + Data(kick) + "}",
          "FileRef{Type: Int 2, " + Text("RelativePath", "x.wav") + ", " + Text("Path", "") + "}"},
         {"FileRef{Type: Int 1, " + Text("Name", "x.wav") + ", " + Data(missing) + ", " + hint + "}",
          "FileRef{Type: Int 1, SearchHint: SearchHint{FileSize: Int64 5}, " + Text("Path", "/music/drums/x.wav") +
              "}"},
         {"FileRef{" + relative + ", " + Text("Name", "x.wav") + ", " + hint + "}",
          "FileRef{SearchHint: SearchHint{FileSize: Int64 5}, " + Text("RelativePath", "a/b/x.wav") + ", " +
              Text("Path", "/music/drums/x.wav") + "}"},
         {"FileRef{}", "FileRef{" + Text("RelativePath", "") + ", " + Text("Path", "") + "}"},
         {"FileRef{" + Text("Path", "old") + ", " + Text("Name", "x.wav") + "}",
          "FileRef{" + Text("Path", "old") + ", " + Text("RelativePath", "x.wav") + "}",
          AlreadyHasMember("FileRef", "Path")},
         {"FileRef{Type: Bool true, " + Text("Name", "x.wav") + "}", "",
          "Type mismatch: expected to get a value of type Int, but the document contained a value of type Bool"},
         {"FileRef{" + Text("Name", "x.wav") + ", Data: Int 3}", "",
          "Type mismatch: expected to get a value of type ArrayU8, but the document contained a value of type Int"}});
}

} // namespace
} // namespace NDocumentVersions
