/*
 * Checks how a VST2 module is loaded, how its entry is called and how its plug-ins are listed. One
 * group of tests loads fixture libraries and reads the trace they leave, where the order of lines
 * proves the order of calls. The other group runs the same reading code on a shell made of plain
 * functions in this process, so that odd lists can be tried. Those functions reach their data
 * through one global pointer, which the test fixture sets before a test and clears after it.
 */
#include "scanner/vst2_module.h"

#include "scanner/plugin_error.h"
#include "scanner/vst2_host_callback.h"

#include "platform/plugin_fixtures.h"
#include "plugin_test_support.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <map>

using namespace zorvant;
using namespace zorvant::vst2;
namespace fs = std::filesystem;

namespace {

// Unqualified filesystem is zorvant::filesystem here, through the using directive, while fs is the
// standard one. The path crosses between them as text.
filesystem::path ourPath(const fs::path &p) { return filesystem::u8path(p.string()); }

// A failure is told through ec, not through a null result: the module comes back either way and
// carries the loader's message.
std::unique_ptr<IModule> load(const fs::path &file, std::error_code &ec, const std::string &language = "EN") {
    return loadModule(ourPath(file), language, 0x120010, ec);
}

// Gives lines.size() when the line is absent. The tests use this both ways: equal to the size
// means the call never happened, less than the size means it did.
std::size_t indexOf(const std::vector<std::string> &lines, const std::string &line) {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Matches by prefix, because the end of a dispatch line changes with its arguments. Like indexOf,
// it gives lines.size() when nothing matches.
std::size_t lastIndexOf(const std::vector<std::string> &lines, const std::string &prefix) {
    std::size_t found = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with(prefix)) {
            found = i;
        }
    }
    return found;
}

// A shell inside the test: its list is whatever the test puts in, read through the same code as a
// loaded module's. Each created plug-in records the id it learnt from the host.
struct FakeShell {
    struct Entry {
        std::int32_t id;
        std::string name;
    };
    std::vector<Entry> entries;
    bool repeatForever = false; // start the list over instead of answering 0
    // Counts each request for an entry, also the one that is answered with 0.
    std::size_t nextEntryCalls = 0;
    // The ids in the order the entry was called; 0 stands for the shell itself, which is created
    // while no sub-plugin id is set.
    std::vector<std::int64_t> createdIds;
    std::vector<std::int32_t> closed;
    std::vector<std::pair<std::int32_t, std::intptr_t>> vendorCalls;
    // Position in entries of the one the next request will get.
    std::size_t next = 0;
    // The module holds pointers to these records while more are added, so the container must not
    // move its elements; a std::map keeps them in place.
    std::map<std::int32_t, AEffect> effects;
};

// The entry and the dispatcher are plain functions without room for a context argument, so they
// find the shell of the running test here. It must be set before a FakeModule reads.
FakeShell *gShell = nullptr;

std::intptr_t fakeDispatch(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void *ptr,
                           float) {
    FakeShell &shell = *gShell;
    switch (opcode) {
    case effClose:
        shell.closed.push_back(effect->uniqueID);
        return 0;
    case effGetPlugCategory:
        // fakeEntry gives the shell the unique id 1, so no list entry may use 1: it would present
        // itself as a shell too.
        return effect->uniqueID == 1 ? kPlugCategShell : kPlugCategEffect;
    case effGetVstVersion:
        return kVstVersion;
    case effVendorSpecific:
        shell.vendorCalls.emplace_back(index, value);
        return 0;
    case effShellGetNextPlugin: {
        ++shell.nextEntryCalls;
        // The end of the list. With repeatForever the position goes back to 0 and the first entry
        // is given again, which needs at least one entry to be there.
        if (shell.next == shell.entries.size()) {
            if (!shell.repeatForever) {
                return 0;
            }
            shell.next = 0;
        }
        const FakeShell::Entry &entry = shell.entries[shell.next++];
        // strncpy fills what is left of the 127 bytes with zeros, so a short name ends properly
        // and nothing of the name before it remains. The caller's buffer needs room for all 127.
        std::strncpy(static_cast<char *>(ptr), entry.name.c_str(), 127);
        return entry.id;
    }
    default:
        return 0;
    }
}

// Asks the host which plug-in is wanted, as a real shell module does. With no id set the answer is
// 0 and the record becomes the shell, unique id 1; with 11 set it becomes effects[11] with unique
// id 11. A second call for the same id gives the same record.
AEffect *fakeEntry(HostCallback host) {
    const std::int64_t id = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
    gShell->createdIds.push_back(id);
    AEffect &effect = gShell->effects[static_cast<std::int32_t>(id)];
    effect.magic = kEffectMagic;
    effect.dispatcher = &fakeDispatch;
    effect.uniqueID = id == 0 ? 1 : static_cast<std::int32_t>(id);
    return &effect;
}

// Puts the test's functions where a loaded library's entry would be, so that ReadPlugins runs
// unchanged without a file. The name is the test's choice, and it matters: it appears in the
// warnings and decides whether the scan start and end are announced.
class FakeModule final : public BaseVst2Module {
public:
    explicit FakeModule(std::string name) {
        mName = std::move(name);
        mEntry = &fakeEntry;
    }
    // Uses the same language and host version as load, so both groups of tests read under the same
    // conditions.
    void read(std::error_code &ec) { ReadPlugins("EN", 0x120010, ec); }
    std::intptr_t Dispatch(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value, void *ptr,
                           float opt) override {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    AEffect *CallEntry(HostCallback host) override { return mEntry(host); }
};

std::vector<std::int32_t> idsOf(const std::vector<PluginInfo> &plugins) {
    std::vector<std::int32_t> ids;
    for (const PluginInfo &p : plugins) {
        ids.push_back(p.id);
    }
    return ids;
}

// GoogleTest makes a new fixture object for each test, so each starts with an empty shell. A
// module declared in the test body is destroyed before TearDown clears the pointer, so it can
// still reach the shell until then.
class Vst2ShellReading : public ::testing::Test {
protected:
    void SetUp() override { gShell = &shell; }
    void TearDown() override { gShell = nullptr; }
    FakeShell shell;
};

} // namespace

TEST(Vst2Module, ReadsAnEffectThroughVstPluginMain) {
    zrv_test::FixtureTrace trace;
    // Without this the later check would prove nothing: the mode must be the usual one before the
    // plug-in changes it.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    // Starts as an error, so the check below shows that a good load clears it instead of leaving
    // it alone.
    std::error_code ec = plugins::PluginError::kLoadFailed;
    const std::unique_ptr<IModule> module = load(zrv_test::vst2Fixture("effect"), ec);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(ec) << ec.message();
    // The entry sets another rounding mode; the scanner's own state is put back.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);

    EXPECT_EQ(module->Name(), "zrv-vst2-effect");
    EXPECT_FALSE(module->IsShell());
    const std::vector<PluginInfo> plugins = module->Plugins();
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0].id, fourCharCode('Z', 'r', 'E', '1'));
    EXPECT_EQ(plugins[0].name, "zrv-vst2-effect");
    EXPECT_EQ(plugins[0].vendor, "Northwind Audio");
    EXPECT_FALSE(plugins[0].isInstrument);
    EXPECT_EQ(plugins[0].category, kPlugCategEffect);
    EXPECT_EQ(plugins[0].version, 1100);
    EXPECT_EQ(plugins[0].vstVersion, 2400);

    const std::vector<std::string> lines = trace.lines();
    // The trace has no call of main, so the module chose VSTPluginMain and did not try both.
    EXPECT_EQ(indexOf(lines, "entry main 0"), lines.size());
    EXPECT_LT(indexOf(lines, "entry VSTPluginMain 0"), lines.size());
    EXPECT_EQ(lines.back(), "close " + std::to_string(plugins[0].id));
    // Never opened: no opcode 0 reaches the plug-in.
    EXPECT_EQ(indexOf(lines, "dispatch " + std::to_string(plugins[0].id) + " 0 0 0"), lines.size());
    // The values the host callback answers from were set for the load only; they must not linger
    // for the next module.
    EXPECT_EQ(SCurrentPluginId(), 0);
    EXPECT_EQ(SHostLanguage(), "");
    EXPECT_EQ(SHostVersionCode(), 0);
}

TEST(Vst2Module, ReadsASynthThroughMain) {
    std::error_code ec;
    const std::unique_ptr<IModule> module = load(zrv_test::vst2Fixture("synth"), ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::vector<PluginInfo> plugins = module->Plugins();
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0].id, fourCharCode('Z', 'r', 'S', '1'));
    EXPECT_EQ(plugins[0].name, "zrv-vst2-synth");
    EXPECT_EQ(plugins[0].vendor, "Fjordline Instruments");
    EXPECT_TRUE(plugins[0].isInstrument);
    EXPECT_EQ(plugins[0].category, kPlugCategSynth);
    EXPECT_EQ(plugins[0].version, 0x030208);
}

TEST(Vst2Module, AShellGivesItsNamedPlugins) {
    zrv_test::FixtureTrace trace;
    std::error_code ec;
    const std::unique_ptr<IModule> module = load(zrv_test::vst2Fixture("shell"), ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_TRUE(module->IsShell());
    const std::vector<PluginInfo> plugins = module->Plugins();
    // The entry without a name is passed over, and so is the one the module cannot create.
    ASSERT_EQ(plugins.size(), 3u);
    // The results keep the order of the shell's list, with the gaps closed: ShA1, ShA3 and ShA5
    // are at 0, 1 and 2.
    EXPECT_EQ(plugins[0].id, fourCharCode('S', 'h', 'A', '1'));
    EXPECT_EQ(plugins[0].name, "Aurora Chorus");
    EXPECT_EQ(plugins[0].vendor, "Stratus Works");
    EXPECT_EQ(plugins[1].id, fourCharCode('S', 'h', 'A', '3'));
    EXPECT_EQ(plugins[1].name, "Boreal Delay");
    EXPECT_EQ(plugins[1].vendor, "");
    EXPECT_EQ(plugins[1].category, kPlugCategRoomFx);
    EXPECT_EQ(plugins[1].version, 921);
    EXPECT_EQ(plugins[2].id, fourCharCode('S', 'h', 'A', '5'));
    EXPECT_EQ(plugins[2].name, "Cirrus Synth");
    EXPECT_TRUE(plugins[2].isInstrument);

    const std::vector<std::string> lines = trace.lines();
    const std::string delay = std::to_string(fourCharCode('S', 'h', 'A', '3'));
    // The plug-in created for an entry learnt its id from the host, and is closed after it was read.
    EXPECT_LT(indexOf(lines, "entry VSTPluginMain " + delay), indexOf(lines, "close " + delay));
    // ShA2 never reached the entry, so it was passed over from the list alone, without creating
    // anything.
    EXPECT_EQ(indexOf(lines, "entry VSTPluginMain " + std::to_string(fourCharCode('S', 'h', 'A', '2'))), lines.size());
    // The shell is closed last, since its list is read and its sub-plugins are created while it is
    // open.
    EXPECT_EQ(lines.back(), "close " + std::to_string(fourCharCode('Z', 'r', 'S', 'h')));
    EXPECT_EQ(SCurrentPluginId(), 0);
}

TEST(Vst2Module, FailuresGiveTheirPluginCodes) {
    zrv_test::TemporaryFolder folder;
    const struct {
        fs::path file;
        plugins::PluginError error;
    } cases[] = {
        {folder.path() / "missing.so", plugins::PluginError::kLoadFailed},
        {zrv_test::vst2Fixture("noentry"), plugins::PluginError::kNoMainFunction},
        {zrv_test::vst2Fixture("nulleffect"), plugins::PluginError::kNoEffect},
        // Its dispatcher aborts: a record without 'VstP' is not called at all.
        {zrv_test::vst2Fixture("badmagic"), plugins::PluginError::kInvalidSignature},
    };
    for (const auto &c : cases) {
        std::error_code ec;
        const std::unique_ptr<IModule> module = load(c.file, ec);
        // Even a failed load gives an object, and the checks below use it.
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(ec, c.error) << c.file;
        EXPECT_TRUE(module->Plugins().empty()) << c.file;
        // Only a library that did not open has a loader message. For missing.so both sides are
        // false, for noentry both are true.
        EXPECT_EQ(module->LoadError().empty(), c.error != plugins::PluginError::kLoadFailed) << c.file;
    }
    std::error_code ec;
    const std::unique_ptr<IModule> noEntry = load(zrv_test::vst2Fixture("noentry"), ec);
    EXPECT_EQ(ec, plugins::make_error_code(plugins::PluginError::kNoMainFunction));
    EXPECT_EQ(noEntry->Name(), "");
    const std::unique_ptr<IModule> missing = load(folder.path() / "missing.so", ec);
    EXPECT_NE(missing->LoadError().find("missing.so"), std::string::npos) << missing->LoadError();
}

TEST(Vst2Module, WaveShellModulesAreToldWhenTheScanStartsAndEnds) {
    zrv_test::TemporaryFolder folder;
    const std::string shellId = std::to_string(fourCharCode('Z', 'r', 'S', 'h'));
    // A trace line holds the unique id, the opcode, the index and the value. The marker stops
    // before the value, which tells the start from the end.
    const std::string marker = "dispatch " + shellId + " 50 " + std::to_string(fourCharCode('s', 't', 'C', 'a')) + " ";
    // The two names differ in the case of one letter. Only the spelling with a capital S gets the
    // calls, so the name is compared with its case.
    for (const char *name : {"WaveShell-VST 9.2.so", "Waveshell.so"}) {
        // The fixture is copied because the file name is what is being tested; the code inside is
        // the same in both rounds.
        const fs::path copy = folder.path() / name;
        fs::copy_file(zrv_test::vst2Fixture("shell"), copy);
        zrv_test::FixtureTrace trace;
        std::error_code ec;
        load(copy, ec);
        ASSERT_FALSE(ec) << name << ": " << ec.message();
        const std::vector<std::string> lines = trace.lines();
        const std::size_t start = indexOf(lines, marker + std::to_string(fourCharCode('S', 't', 'S', 'c')));
        const std::size_t end = indexOf(lines, marker + std::to_string(fourCharCode('E', 'n', 'S', 'c')));
        const std::string nextEntry = "dispatch " + shellId + " 70 ";
        if (std::string(name) == "Waveshell.so") {
            EXPECT_EQ(start, lines.size());
            EXPECT_EQ(end, lines.size());
            continue;
        }
        std::size_t firstNext = lines.size();
        // Stops at the first request for a list entry; without one, firstNext stays at
        // lines.size().
        for (std::size_t i = 0; i < lines.size() && firstNext == lines.size(); ++i) {
            firstNext = lines[i].starts_with(nextEntry) ? i : firstNext;
        }
        ASSERT_LT(start, lines.size());
        ASSERT_LT(end, lines.size());
        // The start must come before the first list request and the end after the last. A trace
        // without requests fails the second check, because lastIndexOf then gives lines.size(),
        // which end cannot exceed.
        EXPECT_LT(start, firstNext);
        EXPECT_GT(end, lastIndexOf(lines, nextEntry));
    }
}

TEST(Vst2ModuleDeathTest, AModuleThatCrashesTakesTheProcessDown) {
    const fs::path file = zrv_test::vst2Fixture("crash");
    // The block runs in a child process, so the crash ends that one and the test program goes on
    // to look at how it ended.
    EXPECT_EXIT(
        {
            std::error_code ec;
            load(file, ec);
        },
        zrv_test::endedByTheFault, "");
}

TEST_F(Vst2ShellReading, EntriesWithoutANameAreSkippedAndEachCreatedEntryLearnsItsId) {
    shell.entries = {{11, "A"}, {12, ""}, {13, "C"}};
    FakeModule module("Shell");
    std::error_code ec;
    module.read(ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(idsOf(module.Plugins()), (std::vector<std::int32_t>{11, 13}));
    EXPECT_EQ(module.Plugins()[1].name, "C");
    // The shell is created first with 0, then the two named entries; 12 has no name and is never
    // created.
    EXPECT_EQ(shell.createdIds, (std::vector<std::int64_t>{0, 11, 13}));
    // The sub-plugins are closed in list order and the shell, unique id 1, after them.
    EXPECT_EQ(shell.closed, (std::vector<std::int32_t>{11, 13, 1}));
    EXPECT_TRUE(shell.vendorCalls.empty());
}

TEST_F(Vst2ShellReading, TheListEndsAtARepeatedId) {
    shell.entries = {{11, "A"}, {12, "B"}};
    shell.repeatForever = true;
    FakeModule module("Shell");
    zorvant::testing::LogCapture capture;
    std::error_code ec;
    module.read(ec);
    EXPECT_EQ(idsOf(module.Plugins()), (std::vector<std::int32_t>{11, 12}));
    // The requests give 11, 12 and 11 again. The third answer is already known, so reading stops
    // there without adding it twice.
    EXPECT_EQ(shell.nextEntryCalls, 3u);
    EXPECT_TRUE(capture.contains("default|3|VST2: shell plugin Shell: the sub-plugin id 11 came again; reading "
                                 "stopped there"));
}

TEST_F(Vst2ShellReading, AListThatEndsItselfIsReadWithoutAWarning) {
    // One entry less than the limit: 4095 entries and the closing 0 make 4096 requests. The limit
    // is reached exactly, yet the shell ended its own list, so no warning is due. Without names
    // nothing has to be created.
    for (std::int32_t id = 1; id < static_cast<std::int32_t>(kMaxShellEntries); ++id) {
        shell.entries.push_back({id + 100, ""});
    }
    FakeModule module("Shell");
    zorvant::testing::LogCapture capture;
    std::error_code ec;
    module.read(ec);
    EXPECT_EQ(shell.nextEntryCalls, kMaxShellEntries);
    EXPECT_FALSE(capture.contains("VST2: shell plugin"));
}

TEST_F(Vst2ShellReading, TheListEndsAfterItsLastAllowedEntry) {
    // Ever new ids, all without a name: nothing to read, and no end from the shell itself.
    for (std::int32_t id = 1000; id < 1000 + 2 * static_cast<std::int32_t>(kMaxShellEntries); ++id) {
        // Twice the limit and no id repeated, so neither the end of the list nor a repeated id can
        // stop the reading before the limit does.
        shell.entries.push_back({id, ""});
    }
    FakeModule module("WaveShell-Fake");
    zorvant::testing::LogCapture capture;
    std::error_code ec;
    module.read(ec);
    EXPECT_TRUE(module.Plugins().empty());
    EXPECT_EQ(shell.nextEntryCalls, kMaxShellEntries);
    EXPECT_TRUE(
        capture.contains("default|3|VST2: shell plugin WaveShell-Fake: reading stopped after 4096 sub-plugins"));
    using Call = std::pair<std::int32_t, std::intptr_t>;
    // The end is announced even though the list was cut short, so a module told of the start is
    // not left waiting.
    EXPECT_EQ(shell.vendorCalls,
              (std::vector<Call>{{fourCharCode('s', 't', 'C', 'a'), fourCharCode('S', 't', 'S', 'c')},
                                 {fourCharCode('s', 't', 'C', 'a'), fourCharCode('E', 'n', 'S', 'c')}}));
}

TEST(Vst2Module, DeviceNamesAreTheSignedDecimalId) {
    EXPECT_EQ(deviceName(1234), "1234");
    EXPECT_EQ(deviceName(-5), "-5");
    EXPECT_EQ(moduleName(filesystem::path(u"/plugins/Echo.so")), "Echo");
    // Only the last extension comes off; the dot inside 9.2 belongs to the name.
    EXPECT_EQ(moduleName(filesystem::path(u"/plugins/WaveShell-VST 9.2.so")), "WaveShell-VST 9.2");
}

TEST(InstalledVst2Plugin, DragonflyHallReverbReadsAsItDeclaresItself) {
    const fs::path file = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
    // Depends on what the machine has installed, so a missing file skips the test instead of
    // failing it.
    if (!fs::exists(file)) {
        GTEST_SKIP() << file << " is not installed";
    }
    std::error_code ec;
    const std::unique_ptr<IModule> module = load(file, ec);
    ASSERT_FALSE(ec) << ec.message() << " " << module->LoadError();
    const std::vector<PluginInfo> plugins = module->Plugins();
    ASSERT_EQ(plugins.size(), 1u);
    EXPECT_EQ(plugins[0].id, fourCharCode('d', 'f', 'r', '1'));
    EXPECT_EQ(plugins[0].name, "DragonflyHallReverb-vst");
    EXPECT_EQ(plugins[0].vendor, "Michael Willis and Rob vd Berg");
    EXPECT_EQ(plugins[0].category, kPlugCategEffect);
    EXPECT_FALSE(plugins[0].isInstrument);
    EXPECT_EQ(plugins[0].vstVersion, 2400);
}

TEST(Vst2Module, DeviceIdNamesThePluginByItsDecimalId) {
    // The second argument picks the kind: 2 gives audiofx and 1 gives instr. The name goes into
    // the query, with its space written as %20, and a negative id keeps its sign.
    EXPECT_EQ(vst2::makeDeviceId(1234, 2, "My Delay"), "device:vst:audiofx:1234?n=My%20Delay");
    EXPECT_EQ(vst2::makeDeviceId(-5, 1, ""), "device:vst:instr:-5");
}
