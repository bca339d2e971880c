/*
 * Checks how file references stored in document nodes become path texts: reading a stored path,
 * joining hint directories to a file name, and choosing between the two. The helpers build small
 * nodes with or without certain members, so a case can tell an absent member from an empty one.
 * The fixture makes real files for each test, because several of the functions give a path back
 * only when something exists there. Members of the wrong type must raise node errors, not empty
 * results.
 */
#include "document/versions/FileRefPaths.h"

#include "shared/filesystem/copy.h"
#include "shared/filesystem/memory_vfs.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "step_testing.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

namespace fs = zorvant::filesystem;
using step_testing::AddString;
using step_testing::AddValue;
using step_testing::Compound;
using step_testing::MemberNames;
using step_testing::NodeError;
using step_testing::PathBytes;
using step_testing::Value;

std::string Text(const TString &text) { return text.ToStdString(); }

std::u16string Utf16(const std::string &text) { return std::u16string(text.begin(), text.end()); }

// A reference member of the node: "Type" when given, "Data" holding the path when given.
LAbstractNode &AddRef(LAbstractNode &node, const char *name, std::optional<std::int32_t> type,
                      std::optional<std::u16string> data) {
    LAbstractNode *ref = node.AddNewCompoundMember("FileRef", name);
    if (type)
        ref->AddInt("Type", *type);
    // An absent optional leaves the member out, while u"" still adds Data; the cases "no data" and
    // "empty path" rely on that difference.
    if (data)
        AddValue(*ref, "ArrayU8", "Data", PathBytes(*data));
    return *ref;
}

// A list of hint elements, each with the "Dir" text or, for null, without "Dir".
LAbstractNode &AddDirs(LAbstractNode &node, const char *name, std::vector<const char16_t *> dirs) {
    LAbstractNode *list = node.AddNewMember("RemoteableList", NNodeKind::kList, name);
    for (const char16_t *dir : dirs) {
        LAbstractNode *element = list->AddNewElement("PathHintElement", NNodeKind::kCompound, list->Count());
        // Null and u"" are kept apart: the join functions skip an element without Dir, but put
        // another directory in place of an empty Dir.
        if (dir != nullptr)
            AddString(*element, "Dir", dir);
    }
    return *list;
}

class FileRefPaths : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so every test has its own files. Their contents
    // are never compared; they only have to exist, one at the top and one below a trash folder.
    void SetUp() override {
        mTemp.write("kick.wav", "RIFF");
        std::filesystem::create_directories(mTemp.file(".Trash-1000/files"));
        mTemp.write(".Trash-1000/files/snare.wav", "RIFF");
    }
    std::u16string Existing() const { return Utf16(mTemp.file("kick.wav")); }

    zorvant::testing::TempFolder mTemp;
};

// A reference without Type is treated like type 2, while types 0 and 1 are refused even though the
// file exists. An existing file also counts as not found when it lies in the trash folder.
TEST_F(FileRefPaths, PathFromRefTakesReferencesByPathToExistingFiles) {
    struct Case {
        const char *what;
        std::optional<std::int32_t> type;
        std::optional<std::u16string> data;
        bool found;
    };
    const std::u16string missing = Utf16(mTemp.file("missing.wav"));
    const std::vector<Case> cases = {{"no type", std::nullopt, Existing(), true},
                                     {"type 2", 2, Existing(), true},
                                     {"type 1", 1, Existing(), false},
                                     {"type 0", 0, Existing(), false},
                                     {"no data", 2, std::nullopt, false},
                                     {"missing file", std::nullopt, missing, false},
                                     {"empty path", std::nullopt, u"", false},
                                     {"other platform", std::nullopt, u"C:\\Samples\\kick.wav", false},
                                     {"in the trash", 2, Utf16(mTemp.file(".Trash-1000/files/snare.wav")), false}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> node = Compound("SampleRef");
        AddRef(*node, "FileRef", c.type, c.data);
        EXPECT_EQ(Text(SPathFromRef(node.Get(), "FileRef")), c.found ? mTemp.file("kick.wav") : "") << c.what;
        // The lookup only reads, so the reference must still be there afterwards.
        EXPECT_TRUE(node->HasMember("FileRef")) << c.what;
    }
    const TPtr<LAbstractNode> node = Compound("SampleRef");
    EXPECT_EQ(Text(SPathFromRef(node.Get(), "FileRef")), "");
    EXPECT_EQ(Text(SPathFromRef(nullptr, "FileRef")), "");
}

// A missing Type or Data is tolerated, but one of the wrong type is an error and isn't taken for
// missing.
TEST_F(FileRefPaths, PathFromRefTypeErrors) {
    const TPtr<LAbstractNode> node = Compound("SampleRef");
    LAbstractNode *ref = node->AddNewCompoundMember("FileRef", "FileRef");
    ref->AddFloat("Type", 2.0f);
    EXPECT_EQ(NodeError([&] { SPathFromRef(node.Get(), "FileRef"); }),
              "Type mismatch: expected to get a value of type Int, but the document contained a value of type Float");
    // With the Float gone the reference counts as one by path again, so the call gets as far as
    // reading Data.
    ref->RemoveMember("Type");
    AddString(*ref, "Data", Existing().c_str());
    EXPECT_EQ(NodeError([&] { SPathFromRef(node.Get(), "FileRef"); }),
              "Type mismatch: expected to get a value of type ArrayU8, but the document contained a value of type "
              "String");
}

TEST_F(FileRefPaths, AddPathFromRefAddsTheTextEvenWhenEmpty) {
    const TPtr<LAbstractNode> node = Compound("SampleRef");
    AddRef(*node, "FileRef", std::nullopt, Existing());
    SAddPathFromRef(*node, "FileRef", "Path");
    // There is no member NoSuchRef, yet OtherPath is still added as a String with an empty text.
    SAddPathFromRef(*node, "NoSuchRef", "OtherPath");
    EXPECT_EQ(MemberNames(*node), (std::vector<std::string>{"FileRef", "Path", "OtherPath"}));
    EXPECT_EQ(Text(Value(node->Member("Path")).GetValue<TString>()), mTemp.file("kick.wav"));
    EXPECT_EQ(node->Member("OtherPath")->ClassId().Name().ToStdString(), "String");
    EXPECT_EQ(Text(Value(node->Member("OtherPath")).GetValue<TString>()), "");
    // A taken name is an error, and the member list compared next shows that the failed call added
    // nothing.
    EXPECT_EQ(NodeError([&] { SAddPathFromRef(*node, "FileRef", "Path"); }), "Class SampleRef already has member Path");
    EXPECT_EQ(MemberNames(*node), (std::vector<std::string>{"FileRef", "Path", "OtherPath"}));
}

// The function takes a text or the raw bytes of a Data member. Either way the path comes back
// unchanged if it exists, and as an empty text if not.
TEST_F(FileRefPaths, ExistingFilePathTextOfTextsAndBytes) {
    EXPECT_EQ(Text(SExistingFilePathText(TString(Existing().c_str()))), mTemp.file("kick.wav"));
    EXPECT_EQ(Text(SExistingFilePathText(TString(mTemp.utf8().c_str()))), mTemp.utf8()) << "a folder exists too";
    EXPECT_EQ(Text(SExistingFilePathText(TString())), "");
    EXPECT_EQ(SExistingFilePath(TString(Utf16(mTemp.file("missing.wav")).c_str())), fs::path());
    EXPECT_EQ(Text(SExistingFilePathText(PathBytes(Existing()))), mTemp.file("kick.wav"));
    // Bytes too few for one unit and its terminator, and an odd byte count.
    for (std::int32_t size : {0, 1, 2, 3}) {
        TArray<unsigned char> bytes(size);
        EXPECT_EQ(Text(SExistingFilePathText(bytes)), "") << size;
    }
    // One byte more than whole units makes the size odd. The left-over byte is ignored and the
    // path before it is still found.
    TArray<unsigned char> odd = PathBytes(Existing());
    odd.Resize(odd.Size() + 1);
    EXPECT_EQ(Text(SExistingFilePathText(odd)), mTemp.file("kick.wav"));
}

// The file is made only in the in-memory filesystem registered under this root, so finding it
// shows that the check goes through the registered filesystems and not straight to the disk.
// hat.wav is never made and must come back empty.
TEST(FileRefPathsVirtual, ExistenceGoesThroughTheVirtualFilesystems) {
    const fs::path root(u"//<file-ref-paths>");
    ASSERT_TRUE(fs::register_filesystem(root, std::make_unique<fs::MemoryFilesystem>()));
    std::error_code ec;
    fs::create_directories(fs::path(u"//<file-ref-paths>/Samples"), ec);
    fs::touch(fs::path(u"//<file-ref-paths>/Samples/kick.wav"), ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(Text(SExistingFilePathText(TString(u"//<file-ref-paths>/Samples/kick.wav"))),
              "//<file-ref-paths>/Samples/kick.wav");
    EXPECT_EQ(Text(SExistingFilePathText(PathBytes(u"//<file-ref-paths>/Samples/hat.wav"))), "");
    fs::unregister_filesystem(root);
}

// A slash goes in only between two non-empty parts, and only if the directory doesn't end in one
// already. Backslashes in either part become slashes.
TEST(SJoinDirAndFileName, JoinsWithForwardSlashes) {
    const std::vector<std::tuple<std::u16string, std::u16string, std::string>> cases = {
        {u"", u"", ""},
        {u"", u"kick.wav", "kick.wav"},
        {u"/home/user/Samples", u"", "/home/user/Samples"},
        {u"/home/user/Samples", u"kick.wav", "/home/user/Samples/kick.wav"},
        {u"/home/user/Samples/", u"kick.wav", "/home/user/Samples/kick.wav"},
        {u"C:\\Users\\me\\Samples", u"kick.wav", "C:/Users/me/Samples/kick.wav"},
        {u"C:\\Users\\me\\Samples\\", u"kick.wav", "C:/Users/me/Samples/kick.wav"},
        {u"Samples", u"Drums\\kick.wav", "Samples/Drums/kick.wav"},
        {u"Samples", std::u16string(u"kick.wav\0old", 12), "Samples/kick.wav"}};
    for (const auto &[dir, name, joined] : cases) {
        // Passing the sizes hands over an embedded null as well: the last name is 12 units long, 8
        // for kick.wav, the null and 3 for old. The join must cut it at the null, giving
        // Samples/kick.wav.
        const TString dirText(dir.data(), static_cast<std::int32_t>(dir.size()));
        const TString nameText(name.data(), static_cast<std::int32_t>(name.size()));
        EXPECT_EQ(Text(SJoinDirAndFileName(dirText, nameText)), joined) << joined;
    }
}

// The second argument replaces an empty Dir: a, empty, b with up gives a/up/b. An element without
// Dir is skipped, a leading / isn't doubled by the next join, and a list without elements gives an
// empty path.
TEST(SJoinHintDirs, JoinsTheDirsOfTheElementsInOrder) {
    struct Case {
        std::vector<const char16_t *> dirs;
        std::string joined;
    };
    const std::vector<Case> cases = {{{u"a", u"b"}, "a/b"},
                                     {{u"a", u"", u"b"}, "a/up/b"},
                                     {{nullptr, u"a", nullptr}, "a"},
                                     {{u"/", u"home"}, "/home"},
                                     {{}, ""}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> hint = Compound("SearchHint");
        EXPECT_EQ(SJoinHintDirs(AddDirs(*hint, "PathHint", c.dirs), fs::path(u"up")).u8string(), c.joined);
    }
    const TPtr<LAbstractNode> hint = Compound("SearchHint");
    LAbstractNode &list = AddDirs(*hint, "PathHint", {u"a"});
    list.ElementAt(0)->RemoveMember("Dir");
    list.ElementAt(0)->AddInt("Dir", 3);
    EXPECT_EQ(NodeError([&] { SJoinHintDirs(list, fs::path()); }),
              "Type mismatch: expected to get a value of type String, but the document contained a value of type Int");
}

// Type 1 takes Data if that file exists and otherwise falls back to the hint; type 2 goes straight
// to the hint, even with an existing file in Data. SPathFromRef differs: it refuses type 1 and
// reads Data for type 2.
TEST_F(FileRefPaths, FileRefPathFallsBackToTheSearchHint) {
    struct Case {
        const char *what;
        std::int32_t type;
        std::optional<std::u16string> data;
        bool searchHint;
        std::optional<std::vector<const char16_t *>> pathHint;
        const char16_t *name;
        std::string path;
    };
    const std::string existing = mTemp.file("kick.wav");
    // Without a SearchHint the result is empty although a name is given, but a SearchHint without
    // PathHint still gives the bare name. With an empty name the directories stand alone, with no
    // slash at the end.
    const std::vector<Case> cases = {
        {"type 1, existing data", 1, Existing(), true, {{u"Samples"}}, u"kick.wav", existing},
        {"type 1, missing data",
         1,
         u"/nowhere/kick.wav",
         true,
         {{u"Samples", u"Drums"}},
         u"kick.wav",
         "Samples/Drums/kick.wav"},
        {"type 2 ignores data", 2, Existing(), true, {{u"a", u"b"}}, u"kick.wav", "a/b/kick.wav"},
        {"no search hint", 1, u"/nowhere/kick.wav", false, std::nullopt, u"kick.wav", ""},
        {"no path hint", 2, std::nullopt, true, std::nullopt, u"kick.wav", "kick.wav"},
        {"nothing to join", 2, std::nullopt, true, {{nullptr}}, u"", ""},
        {"dirs alone", 2, std::nullopt, true, {{u"/", u"Samples"}}, u"", "/Samples"}};
    for (const Case &c : cases) {
        const TPtr<LAbstractNode> owner = Compound("SampleRef");
        LAbstractNode &ref = AddRef(*owner, "FileRef", c.type, c.data);
        if (c.searchHint) {
            LAbstractNode *hint = ref.AddNewCompoundMember("SearchHint", "SearchHint");
            if (c.pathHint)
                AddDirs(*hint, "PathHint", *c.pathHint);
        }
        EXPECT_EQ(Text(SFileRefPath(c.type, ref, fs::path(c.name))), c.path) << c.what;
    }
}

// With the flag set, the elements go in front of the name: the first has no Dir and is skipped,
// the empty Dir becomes .. and Samples follows, giving ../Samples/kick.wav. With the flag off, or
// without a RelativePath member, the name stands alone.
TEST(SFileRefRelativePath, PutsTheNameBelowTheRelativeDirs) {
    const TPtr<LAbstractNode> owner = Compound("SampleRef");
    LAbstractNode *ref = owner->AddNewCompoundMember("FileRef", "FileRef");
    const fs::path name(u"kick.wav");
    EXPECT_EQ(Text(SFileRefRelativePath(true, *ref, name)), "kick.wav");
    AddDirs(*ref, "RelativePath", {nullptr, u"", u"Samples"});
    EXPECT_EQ(Text(SFileRefRelativePath(true, *ref, name)), "../Samples/kick.wav");
    EXPECT_EQ(Text(SFileRefRelativePath(false, *ref, name)), "kick.wav");
    EXPECT_EQ(Text(SFileRefRelativePath(true, *ref, fs::path())), "../Samples");
}

} // namespace
} // namespace NDocumentVersions
