/*
 * Follows a VST2 scan from the folder walk to the stored results. The first tests build folder
 * trees and check which files become candidates and which relative path each gets. The later ones
 * run whole scans against in-memory tables, first with the real loader on fixture modules, then
 * with hooks or fakes that make a chosen step fail. Candidates are known by their resolved path
 * throughout, so expected paths are resolved too before they are compared.
 */
#include "scanner/vst2_scan.h"

#include "scanner/TNullRunContext.h"
#include "shared/base/TException.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"
#include "scan_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace fs = std::filesystem;
namespace zfs = zorvant::filesystem;
using zrv_test::FakePluginTables;
using zrv_test::ourPath;
using zrv_test::realPath;
using zrv_test::text;
using zrv_test::writeFile;

namespace {

// Canonical candidate path to relative path.
std::map<std::string, std::string> collect(const fs::path &folder, bool &opened) {
    // The walk sets this to false when a folder cannot be opened, so it has to start as true. The
    // reset also keeps the result of an earlier walk from showing through.
    opened = true;
    // Sorted by path, so this helper cannot show the order of the walk; the deep chain test
    // gathers its results in a vector for that.
    std::map<std::string, std::string> found;
    for (const auto &[candidate, relativePath] : NVst2::CollectCandidates({ourPath(folder)}, opened)) {
        found[text(candidate)] = text(relativePath);
    }
    return found;
}

std::map<std::string, std::string> collect(const fs::path &folder) {
    bool opened = true;
    return collect(folder, opened);
}

} // namespace

TEST(Vst2CollectCandidates, TakesRegularFilesWhoseLowerCasedExtensionIsSo) {
    zrv_test::TemporaryFolder folder;
    const fs::path root = folder.path();
    // The last three must stay out: the extension of "d.so.txt" is ".txt", "e.dll" has another
    // one, and "so" has no dot and therefore no extension.
    for (const char *name : {"a.so", "B.SO", "c.So", "d.so.txt", "e.dll", "so"}) {
        writeFile(root / name);
    }
    fs::create_directories(root / "plugin.so"); // a folder: walked, not taken
    writeFile(root / "plugin.so" / "inner.so");
    writeFile(root / "Synths" / "Deep" / "f.so");
    // The second text is the folder relative to the scanned root, without the file name, so it is
    // empty for files directly in the root.
    EXPECT_EQ(collect(root), (std::map<std::string, std::string>{
                                 {realPath(root / "a.so"), ""},
                                 {realPath(root / "B.SO"), ""},
                                 {realPath(root / "c.So"), ""},
                                 {realPath(root / "plugin.so" / "inner.so"), "plugin.so"},
                                 {realPath(root / "Synths" / "Deep" / "f.so"), "Synths/Deep"},
                             }));
}

// The module inside a VST3 bundle is the VST3 scan's: the walk does not enter ".vst3" folders, also
// through a link; other spellings of the extension are plain folders.
TEST(Vst2CollectCandidates, DoesNotEnterVst3Bundles) {
    zrv_test::TemporaryFolder folder;
    const fs::path root = folder.path();
    writeFile(root / "Echo.vst3" / "Contents" / "x86_64-linux" / "Echo.so");
    writeFile(root / "Sub" / "Deep.vst3" / "Contents" / "x86_64-linux" / "Deep.so");
    writeFile(root / "Upper.VST3" / "u.so");
    writeFile(root / "Sub" / "plain.so");
    // The link's own name has no ".vst3", so the folder can only be recognised by where the link
    // leads.
    fs::create_directory_symlink(root / "Echo.vst3", root / "Linked");
    EXPECT_EQ(collect(root), (std::map<std::string, std::string>{
                                 {realPath(root / "Upper.VST3" / "u.so"), "Upper.VST3"},
                                 {realPath(root / "Sub" / "plain.so"), "Sub"},
                             }));
}

TEST(Vst2CollectCandidates, LinksStandForShortcutsToFoldersAndToModules) {
    zrv_test::TemporaryFolder folder;
    // The link targets lie beside the root, not in it, so what is found there was reached through
    // a link.
    const fs::path root = folder.path() / "root";
    const fs::path other = folder.path() / "Other";
    writeFile(other / "o.so");
    writeFile(other / "Sub" / "s.so");
    writeFile(folder.path() / "x" / "target.so");
    writeFile(root / "direct.so");
    fs::create_directories(root / "Deep" / "Deeper");
    fs::create_directory_symlink(other, root / "More");
    writeFile(folder.path() / "Third" / "t.so");
    fs::create_directory_symlink(folder.path() / "Third", root / "Named.lnk"); // ".lnk" comes off
    // The module counts as found where the link is: its relative path is "Deep", while its key is
    // the resolved target in "x".
    fs::create_symlink(folder.path() / "x" / "target.so", root / "Deep" / "alias.so");
    // Reached directly and through a link further down: the shallower find stays.
    fs::create_symlink(root / "direct.so", root / "Deep" / "Deeper" / "again.so");
    // A folder holding a link to itself is walked once.
    fs::create_directory_symlink(root / "Deep", root / "Deep" / "self");
    // Keys are the real places of the files, relative paths follow the links' names: s.so lies in
    // Other/Sub but is listed under "More/Sub".
    EXPECT_EQ(collect(root), (std::map<std::string, std::string>{
                                 {realPath(root / "direct.so"), ""},
                                 {realPath(other / "o.so"), "More"},
                                 {realPath(other / "Sub" / "s.so"), "More/Sub"},
                                 {realPath(folder.path() / "Third" / "t.so"), "Named"},
                                 {realPath(folder.path() / "x" / "target.so"), "Deep"},
                             }));
}

// A chain some hundreds of folders deep, with links on the way (one back up the chain, one to a module
// found before): each module once, in the order of the breadth-first walk, shallowest first, with the
// relative path of its folder.
TEST(Vst2CollectCandidates, ADeepChainGivesEachModuleInWalkOrder) {
    zrv_test::TemporaryFolder folder;
    constexpr int kDepth = 300;
    const std::vector<fs::path> levels = zrv_test::makeFolderChain(folder.path() / "root", kDepth);
    std::vector<std::pair<std::string, std::string>> expected;
    // Both ends of the chain and points between them. The rising order is also the expected order
    // of the results, as the walk goes from shallow to deep.
    for (const int depth : {1, 2, 150, kDepth - 1, kDepth}) {
        const fs::path module = levels[depth] / ("m" + std::to_string(depth) + ".so");
        writeFile(module);
        expected.emplace_back(realPath(module), levels[depth].lexically_relative(levels[0]).string());
    }
    // Leads from level 200 back to level 100. If folders were not remembered by their real path,
    // the walk would go round and find m150.so again.
    fs::create_directory_symlink(levels[100], levels[200] / "up");
    // m1.so was already found at depth 1, so this deeper way to it adds nothing and does not
    // change its relative path.
    fs::create_symlink(levels[1] / "m1.so", levels[250] / "alias.so");

    bool opened = true;
    // A vector keeps order and duplicates, both of which a map would hide.
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto &[candidate, relativePath] : NVst2::CollectCandidates({ourPath(levels[0])}, opened)) {
        found.emplace_back(text(candidate), text(relativePath));
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(found, expected);
}

TEST(Vst2CollectCandidates, FailuresAreLoggedAndTheWalkGoesOn) {
    zrv_test::TemporaryFolder folder;
    zorvant::testing::LogCapture capture;
    bool opened = true;
    EXPECT_TRUE(collect(folder.path() / "missing", opened).empty());
    EXPECT_FALSE(opened);
    // The expected text stops at the bracket, because the system's own words for the error follow.
    EXPECT_TRUE(
        capture.contains("default|3|VST2: Failed to scan folder: \"" + (folder.path() / "missing").string() + "\" ("));

    writeFile(folder.path() / "ok.so");
    // A link to nothing costs one log line. The folder itself could be read, so opened stays true
    // and ok.so is still found.
    fs::create_symlink(folder.path() / "nowhere.so", folder.path() / "broken.so");
    EXPECT_EQ(collect(folder.path(), opened),
              (std::map<std::string, std::string>{{realPath(folder.path() / "ok.so"), ""}}));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(capture.contains("default|3|Can't resolve path: \"" + (folder.path() / "broken.so").string() + "\" ("));
}

namespace {

// Files that end in ".so" but that no loader opens.
void writeBrokenModules(const fs::path &folder) {
    // The length is given because the text is binary data; 36 counts the 35 characters and the
    // closing zero.
    writeFile(folder / "x.so", std::string("\x13\x37 random bytes, not an ELF file \xff\xfe", 36));
    std::ifstream in(zrv_test::vst2Fixture("effect"), std::ios::binary);
    std::string elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 200 bytes keep the whole ELF header, which takes at most 64, so the file begins like a
    // library and breaks off later.
    writeFile(folder / "truncated.so", elf.substr(0, 200));
    // e_machine, at offset 18, made AArch64 (183).
    elf[18] = static_cast<char>(183);
    // The field has two bytes, the low one first, so 183 is stored as 183 and then 0. The rest of
    // the file stays intact and only the machine type is wrong.
    elf[19] = 0;
    writeFile(folder / "other-arch.so", elf);
}

} // namespace

// The real loader and fingerprints on the test modules.
TEST(SScanVst2, RecordsTheModulesAndGoesOnPastThoseThatDoNotLoad) {
    zrv_test::TemporaryFolder folder;
    const fs::path root = folder.path();
    for (const char *module : {"effect", "synth", "shell", "noentry", "nulleffect", "badmagic"}) {
        // Links let the scan see the fixtures inside a folder of its own; the tables then hold
        // them under their real paths.
        fs::create_symlink(zrv_test::vst2Fixture(module), root / (std::string(module) + ".so"));
    }
    fs::create_directories(root / "Broken");
    writeBrokenModules(root / "Broken");
    FakePluginTables tables;
    TNullRunContext context;
    zorvant::testing::LogCapture capture;
    // Modules that fail to load do not make the scan fail: the result is still 0.
    EXPECT_EQ(SScanVst2(context, tables, false, u"EN", {{ourPath(root), u"user"}}), 0);

    // Resolves the file first, since a record is kept under the link's target and not under the
    // link. -1 stands for a module without a record.
    const auto stateOf = [&](const fs::path &file) {
        const FakePluginTables::Module *module = tables.ModuleAt(ourPath(fs::canonical(file)));
        return module != nullptr ? module->mScanState : -1;
    };
    for (const char *module : {"effect", "synth", "shell"}) {
        EXPECT_EQ(stateOf(zrv_test::vst2Fixture(module)), kScanStateScanned) << module;
    }
    for (const char *module : {"noentry", "nulleffect", "badmagic"}) {
        EXPECT_EQ(stateOf(zrv_test::vst2Fixture(module)), kScanStateNotAPlugin) << module;
    }
    for (const char *file : {"x.so", "truncated.so", "other-arch.so"}) {
        EXPECT_EQ(stateOf(root / "Broken" / file), kScanStateNotAPlugin) << file;
        // The stored folder is relative to the root of the "user" domain, not the full path.
        EXPECT_EQ(tables.ModuleAt(ourPath(root / "Broken" / file))->mDomains.at(u"user"), zfs::path(u"Broken"));
    }
    EXPECT_EQ(tables.mPlugins.size(), 5u); // one effect, one synth, three of the shell
    // The three files in Broken fail to open. The other three failures do open and are refused
    // later, each for a reason of its own.
    EXPECT_EQ(capture.count("cerr|4|VST2: Failed to load plugin: couldn't load plugin ("), 3);
    EXPECT_TRUE(capture.contains("cerr|4|VST2: Failed to load plugin: Plugin doesn't have a main function"));
    // Three broken files and three modules without a usable plug-in: 3 + 3 = 6.
    EXPECT_EQ(capture.count("plugscan|2|VST2: not a plugin"), 6);
    EXPECT_TRUE(capture.contains("plugscan|2|VST2: finished scanning plugins"));
}

TEST(SScanVst2, ExceptionsOtherThanTheFrameworksAreLoggedThere) {
    zrv_test::TemporaryFolder folder;
    TNullRunContext context;
    FakePluginTables tables;
    zorvant::testing::LogCapture capture;
    // The tables call this hook with the name of the method being used, so a test can make one
    // chosen step of the scan throw.
    tables.mOnCall = [](const std::string &name) {
        if (name == "MarkUnfinishedScansFailed") {
            throw std::runtime_error("out of luck");
        }
    };
    // A standard exception ends at SScanVst2: it is logged and the caller still gets 0.
    EXPECT_EQ(SScanVst2(context, tables, false, u"EN", {{ourPath(folder.path()), u"d"}}), 0);
    EXPECT_TRUE(capture.contains("cerr|4|Scanning VST2 failed: out of luck"));

    // Replaces the first hook, so the earlier step passes this time and the scan gets as far as
    // ModulesInDomain.
    tables.mOnCall = [](const std::string &name) {
        if (name == "ModulesInDomain") {
            throw TException();
        }
    };
    // The framework's own exception is not swallowed; the caller has to be ready for it.
    EXPECT_THROW(SScanVst2(context, tables, false, u"EN", {{ourPath(folder.path()), u"d"}}), TException);
}

TEST(Vst2ScanPlugins, LogsAKnownModuleWhoseFingerprintCannotBeComputedOnTheScanCategory) {
    zrv_test::TemporaryFolder folder;
    writeFile(folder.path() / "a.so");
    // The record must be stored under the resolved path, or the scan would take a.so for a new
    // module.
    const std::string module = realPath(folder.path() / "a.so");
    FakePluginTables tables;
    tables.AddModule(module, kPluginFormatVst2, "d", kScanStateScanned, "0:1");
    zrv_test::FakeVst2Loader loader; // knows no fingerprint
    zrv_test::FakeScannerAdapter scanner;
    zorvant::testing::LogCapture capture;
    // Runs the scan step directly, since SScanVst2 is not given a loader or a scanner and these
    // two have to be fakes.
    NVst2::ScanPlugins(tables, false, {{ourPath(folder.path()), u"d"}}, loader, scanner);
    EXPECT_TRUE(
        capture.contains("plugscan|3|VST2: couldn't determine fingerprint for plugin candidate: \"" + module + "\""));
    // The text after the message is the error code as a stream prints it: category name, colon,
    // value.
    EXPECT_TRUE(capture.contains("plugscan|3|VST2: couldn't determine plugin's fingerprint: generic:2"));
    // Changed against the stored one: checked, and the empty fingerprint is stored.
    EXPECT_EQ(tables.mModules.begin()->second.mFingerprint, "");
}
