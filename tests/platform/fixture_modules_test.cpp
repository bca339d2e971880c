// The test plug-in modules that the later loader tests rely on: each loads, exports exactly its
// entries, and behaves as its description says when called the way a host calls it.

#include "platform/dynamic_module.h"
#include "platform/fp_environment_guard.h"
#include "platform/vst3_class_id.h"
#include "platform/vst_checks.h"

#include "plugin_fixtures.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zorvant;
using platform::DynamicModule;
using platform::fixed_text;
namespace fs = std::filesystem;

namespace {

// Every entry name either format knows on any platform.
const char *const kEntryNames[] = {"VSTPluginMain", "main",    "main_macho", "GetPluginFactory", "ModuleEntry",
                                   "ModuleExit",    "InitDll", "ExitDll",    "bundleEntry",      "bundleExit"};

// Asks the module for each name in kEntryNames and keeps those it has. An export outside that list
// goes unnoticed, so a new entry name has to be added there before a test can see it.
std::set<std::string> exportedEntries(const DynamicModule &module) {
    std::set<std::string> found;
    for (const char *name : kEntryNames) {
        if (module.symbol(name) != nullptr) {
            found.insert(name);
        }
    }
    return found;
}

// Uses EXPECT because the ASSERT macros need a function that returns void. After a failure the
// caller still gets a module, one that did not open, and goes on with it.
DynamicModule openOrFail(const fs::path &path) {
    DynamicModule module;
    EXPECT_TRUE(module.open(path)) << path << ": " << module.error();
    return module;
}

// Calls the plug-in as a host does, with index 0 and a float argument of 0. The guard lives until
// the return, so whatever the plug-in does to the floating-point state is undone before the caller
// goes on.
std::intptr_t dispatch(vst2::AEffect *effect, std::int32_t opcode, std::intptr_t value = 0, void *ptr = nullptr) {
    platform::FpEnvironmentGuard guard;
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
}

// Creates an effect through its entry. The id is set only for the length of the entry call, which
// is when a shell asks the host which plug-in to create; 0 stands for no particular one. It goes
// back to 0 afterwards, so the next plain call does not create a sub-plug-in by accident.
vst2::AEffect *callEntry(vst2::EntryProc entry, std::intptr_t id = 0) {
    platform::FpEnvironmentGuard guard;
    zrv_test::currentPluginId() = id;
    vst2::AEffect *effect = entry(&zrv_test::testHost);
    zrv_test::currentPluginId() = 0;
    return effect;
}

// The buffer starts zeroed, so a plug-in that writes nothing reads as an empty text and not as
// leftover stack bytes.
std::string textAnswer(vst2::AEffect *effect, std::int32_t opcode) {
    char buffer[128] = {};
    dispatch(effect, opcode, 0, buffer);
    return fixed_text(buffer);
}

} // namespace

TEST(FixtureModules, ExportExactlyTheirEntries) {
    using Entries = std::set<std::string>;
    // Shared by the modules that export the full set, including those whose entry fails or
    // crashes: exporting a function says nothing about how it behaves.
    const Entries vst3Entries = {"GetPluginFactory", "ModuleEntry", "ModuleExit"};
    const struct {
        fs::path path;
        Entries entries;
    } cases[] = {
        {zrv_test::vst2Fixture("effect"), {"VSTPluginMain", "main"}},
        {zrv_test::vst2Fixture("synth"), {"main"}},
        {zrv_test::vst2Fixture("shell"), {"VSTPluginMain"}},
        {zrv_test::vst2Fixture("noentry"), {}},
        {zrv_test::vst2Fixture("nulleffect"), {"VSTPluginMain"}},
        {zrv_test::vst2Fixture("badmagic"), {"VSTPluginMain"}},
        {zrv_test::vst2Fixture("crash"), {"VSTPluginMain"}},
        {zrv_test::vst2Fixture("sleep"), {"VSTPluginMain"}},
        {zrv_test::vst2Fixture("wait"), {"VSTPluginMain"}},
        {zrv_test::vst3Module("ZrvFactory3", "ZrvFactory3"), vst3Entries},
        {zrv_test::vst3Module("ZrvFactory2", "ZrvFactory2"), vst3Entries},
        {zrv_test::vst3Module("ZrvTwoModules", "TwinLeft"), vst3Entries},
        {zrv_test::vst3Module("ZrvTwoModules", "TwinRight"), vst3Entries},
        {zrv_test::vst3Module("ZrvNoFactory", "ZrvNoFactory"), {"ModuleEntry", "ModuleExit"}},
        {zrv_test::vst3Module("ZrvEntryFails", "ZrvEntryFails"), vst3Entries},
        {zrv_test::vst3Module("ZrvCrash", "ZrvCrash"), vst3Entries},
        {zrv_test::vst3Module("ZrvNegativeCount", "ZrvNegativeCount"), vst3Entries},
    };
    for (const auto &c : cases) {
        const DynamicModule module = openOrFail(c.path);
        // The sets are compared whole, so an entry too many fails just as a missing one does.
        EXPECT_EQ(exportedEntries(module), c.entries) << c.path;
    }
}

TEST(FixtureModules, Vst2EffectAnswersThroughVstPluginMain) {
    // The module has to stay open while the effect is in use, since the record's dispatcher is
    // code of the module.
    const DynamicModule module = openOrFail(zrv_test::vst2Fixture("effect"));
    vst2::AEffect *effect = callEntry(module.function<vst2::EntryProc>("VSTPluginMain"));
    // The entry changes the rounding mode; the guard around the call put it back.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    ASSERT_EQ(platform::check_vst2_effect(effect), platform::Vst2EffectCheck::kOk);
    EXPECT_EQ(effect->uniqueID, vst2::fourCharCode('Z', 'r', 'E', '1'));
    EXPECT_EQ(effect->version, 1100);
    // Compares the whole flag word, so an additional flag fails as well as a missing one.
    EXPECT_EQ(effect->flags, 0x31);
    EXPECT_EQ(dispatch(effect, vst2::effGetPlugCategory), vst2::kPlugCategEffect);
    EXPECT_EQ(dispatch(effect, vst2::effGetVstVersion), 2400);
    EXPECT_EQ(textAnswer(effect, vst2::effGetVendorString), "Northwind Audio");
    EXPECT_EQ(textAnswer(effect, vst2::effGetEffectName), "Tidewater Echo");
    char name[128] = {};
    // An effect that is no shell answers 0 at once, the same answer that ends a shell's list, and
    // leaves the name untouched.
    EXPECT_EQ(dispatch(effect, vst2::effShellGetNextPlugin, 0, name), 0);
    EXPECT_STREQ(name, "");
    dispatch(effect, vst2::effClose);

    // "main" of the same module gives nothing, so a loader that took it instead shows.
    EXPECT_EQ(callEntry(module.function<vst2::EntryProc>("main")), nullptr);
}

TEST(FixtureModules, Vst2SynthAnswersThroughMain) {
    const DynamicModule module = openOrFail(zrv_test::vst2Fixture("synth"));
    vst2::AEffect *effect = callEntry(module.function<vst2::EntryProc>("main"));
    ASSERT_EQ(platform::check_vst2_effect(effect), platform::Vst2EffectCheck::kOk);
    EXPECT_EQ(effect->uniqueID, vst2::fourCharCode('Z', 'r', 'S', '1'));
    // Only the synth bit matters here; the other flags are masked out.
    EXPECT_EQ(effect->flags & vst2::effFlagsIsSynth, vst2::effFlagsIsSynth);
    EXPECT_EQ(effect->version, 0x030208);
    EXPECT_EQ(dispatch(effect, vst2::effGetPlugCategory), vst2::kPlugCategSynth);
    EXPECT_EQ(textAnswer(effect, vst2::effGetVendorString), "Fjordline Instruments");
    dispatch(effect, vst2::effClose);
}

TEST(FixtureModules, Vst2ShellListsItsPlugIns) {
    const DynamicModule module = openOrFail(zrv_test::vst2Fixture("shell"));
    const auto entry = module.function<vst2::EntryProc>("VSTPluginMain");
    vst2::AEffect *shell = callEntry(entry);
    ASSERT_EQ(platform::check_vst2_effect(shell), platform::Vst2EffectCheck::kOk);
    EXPECT_EQ(dispatch(shell, vst2::effGetPlugCategory), vst2::kPlugCategShell);

    struct Listed {
        std::int32_t id;
        std::string name;
    };
    std::vector<Listed> listed;
    // Each call moves the shell on to its next plug-in, so the list can be read only in order. The
    // end is told by id 0 and not by an empty name: the second plug-in has no name and must still
    // be listed.
    for (;;) {
        char name[128] = {};
        const auto id = static_cast<std::int32_t>(dispatch(shell, vst2::effShellGetNextPlugin, 0, name));
        if (id == 0) {
            break;
        }
        listed.push_back({id, fixed_text(name)});
    }
    // Stops the test on a wrong count, because the indexes up to 4 used below would otherwise
    // reach past the end of the vector.
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[0].name, "Aurora Chorus");
    EXPECT_EQ(listed[1].name, "");
    EXPECT_EQ(listed[3].name, "Nimbus Gate");

    // Each sub-plug-in learns its id from the host while it is created; one of them fails to be.
    for (const Listed &item : listed) {
        // The same entry that gave the shell gives the sub-plug-in when the host names an id, and
        // the new record must carry that very id.
        vst2::AEffect *sub = callEntry(entry, item.id);
        if (item.name == "Nimbus Gate") {
            EXPECT_EQ(sub, nullptr);
            continue;
        }
        ASSERT_EQ(platform::check_vst2_effect(sub), platform::Vst2EffectCheck::kOk) << item.name;
        EXPECT_EQ(sub->uniqueID, item.id) << item.name;
        dispatch(sub, vst2::effClose);
    }
    vst2::AEffect *cirrus = callEntry(entry, listed[4].id);
    // The sub-plug-in answers with a category of its own, not with the shell's, and its flag
    // agrees with it.
    EXPECT_EQ(dispatch(cirrus, vst2::effGetPlugCategory), vst2::kPlugCategSynth);
    EXPECT_NE(cirrus->flags & vst2::effFlagsIsSynth, 0);
    dispatch(cirrus, vst2::effClose);
    vst2::AEffect *boreal = callEntry(entry, listed[2].id);
    EXPECT_EQ(textAnswer(boreal, vst2::effGetVendorString), "");
    // The return value is checked apart from the text: 0 says that no vendor was given. The
    // temporary string lives until the end of the full expression, so its 128 bytes are valid
    // throughout the call.
    EXPECT_EQ(dispatch(boreal, vst2::effGetVendorString, 0, std::string(128, '\0').data()), 0);
    dispatch(boreal, vst2::effClose);

    // The shell's record stays open until its sub-plug-ins have been created and closed.
    dispatch(shell, vst2::effClose);
}

TEST(FixtureModules, Vst2BrokenEntriesGiveNoUsableRecord) {
    {
        const DynamicModule module = openOrFail(zrv_test::vst2Fixture("nulleffect"));
        // The entry itself is found and returns normally; only its result is null, and the check
        // has to take that without reading through it.
        EXPECT_EQ(platform::check_vst2_effect(callEntry(module.function<vst2::EntryProc>("VSTPluginMain"))),
                  platform::Vst2EffectCheck::kNull);
    }
    {
        // Its dispatcher aborts: the check is what keeps a host from calling it.
        const DynamicModule module = openOrFail(zrv_test::vst2Fixture("badmagic"));
        EXPECT_EQ(platform::check_vst2_effect(callEntry(module.function<vst2::EntryProc>("VSTPluginMain"))),
                  platform::Vst2EffectCheck::kBadMagic);
    }
}

TEST(FixtureModules, Vst2SleeperTakesAsLongAsAsked) {
    ::setenv("ZRV_FIXTURE_SLEEP_MS", "50", 1);
    // Opened after the variable is set, so the fixture finds the value whether it reads it on
    // loading or in its entry.
    const DynamicModule module = openOrFail(zrv_test::vst2Fixture("sleep"));
    // The clock starts after the module is open, so the delay has to come from the entry call and
    // not from loading.
    const auto start = std::chrono::steady_clock::now();
    vst2::AEffect *effect = callEntry(module.function<vst2::EntryProc>("VSTPluginMain"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ::unsetenv("ZRV_FIXTURE_SLEEP_MS");
    ASSERT_EQ(platform::check_vst2_effect(effect), platform::Vst2EffectCheck::kOk);
    // Only a lower bound: a busy machine may take longer than the 50 ms asked for, never less.
    EXPECT_GE(elapsed, std::chrono::milliseconds(50));
    dispatch(effect, vst2::effClose);
}

namespace {

// Under AddressSanitizer its own handler reports the fault and exits instead of the signal ending the process.
bool endedByTheFault(int status) {
#if defined(__SANITIZE_ADDRESS__)
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return true;
    }
#endif
    // An abort or an ordinary exit is not the expected fault, so outside the sanitizer case only
    // SIGSEGV counts.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
}

} // namespace

TEST(FixtureModulesDeathTest, CrashingEntriesFaultTheProcess) {
    // In this style the child starts the test binary anew and runs up to the statement, instead of
    // going on in a plain fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The predicate judges the child's wait status; the empty pattern accepts whatever the child
    // wrote to stderr. The entry is called without a guard, as the child is not meant to outlive
    // the call.
    EXPECT_EXIT(
        {
            DynamicModule module;
            module.open(zrv_test::vst2Fixture("crash"));
            module.function<vst2::EntryProc>("VSTPluginMain")(&zrv_test::testHost);
        },
        endedByTheFault, "");
    // Goes through both calls in a host's order. The test does not tell which of the two faults; a
    // child that came through both would fail it.
    EXPECT_EXIT(
        {
            DynamicModule module;
            module.open(zrv_test::vst3Module("ZrvCrash", "ZrvCrash"));
            module.function<Steinberg::ModuleEntryProc>("ModuleEntry")(module.handle());
            module.function<Steinberg::GetFactoryProc>("GetPluginFactory")();
        },
        endedByTheFault, "");
}

namespace {

// Plays a host's whole session with a VST3 module: open, ModuleEntry, GetPluginFactory, and in the
// destructor release and ModuleExit. A module that does not start leaves factory null and records
// a failure, so each test checks factory before using it. Any further interface a test queries
// must be released before the session ends.
struct Vst3Session {
    DynamicModule module;
    // The session owns this one reference and gives it back in the destructor.
    Steinberg::IPluginFactory *factory = nullptr;

    explicit Vst3Session(const fs::path &path) : module(openOrFail(path)) {
        const auto entry = module.function<Steinberg::ModuleEntryProc>(Steinberg::kModuleEntryName);
        const auto getFactory = module.function<Steinberg::GetFactoryProc>(Steinberg::kGetFactoryProcName);
        // The order of the conditions matters: ModuleEntry runs only once both functions are known
        // to exist, and the factory is asked for only after ModuleEntry has returned true.
        if (entry == nullptr || getFactory == nullptr || !entry(module.handle())) {
            ADD_FAILURE() << path << " did not start";
            return;
        }
        factory = getFactory();
    }
    ~Vst3Session() {
        if (factory != nullptr) {
            // release returns the references that remain, so anything but 0 means that a test kept
            // an interface it had queried. This comes before ModuleExit because the factory is an
            // object of the module.
            EXPECT_EQ(factory->release(), 0u);
        }
        // Runs for a session without a factory too, if the module has the function. The module
        // member is destroyed only after this body, so the code is still loaded for both calls.
        if (const auto exit = module.function<Steinberg::ModuleExitProc>(Steinberg::kModuleExitName)) {
            exit();
        }
    }

    // Asks the factory for another of its interfaces. A non-null result carries a reference of its
    // own, which the caller releases.
    template <typename Interface> Interface *query() {
        // Starts as a non-null marker that is never dereferenced. A module that refuses but leaves
        // the pointer alone would return the marker, and the check below would see a failure
        // result beside a non-null object; a refusal has to write null.
        void *object = reinterpret_cast<void *>(0x1);
        const Steinberg::tresult result = factory->queryInterface(Interface::iid.data(), &object);
        EXPECT_EQ(result == Steinberg::kResultOk, object != nullptr);
        return static_cast<Interface *>(object);
    }
};

std::string guidText(const Steinberg::TUID cid) { return Steinberg::FUID::fromModuleTuid(cid).toGuidText(); }

} // namespace

TEST(FixtureModules, Vst3Factory3ListsItsClasses) {
    Vst3Session session(zrv_test::vst3Module("ZrvFactory3", "ZrvFactory3"));
    ASSERT_NE(session.factory, nullptr);

    Steinberg::PFactoryInfo info{};
    ASSERT_EQ(session.factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_EQ(fixed_text(info.vendor), "Northwind Audio");
    EXPECT_EQ(info.flags, Steinberg::PFactoryInfo::kUnicode);
    EXPECT_EQ(session.factory->countClasses(), 3);

    const char *const ids[] = {"01234567-89ab-cdef-fedc-ba9876543210", "fedcba98-7654-3210-0123-456789abcdef",
                               "76543210-fedc-ba98-89ab-cdef01234567"};
    for (Steinberg::int32 i = 0; i < 3; ++i) {
        Steinberg::PClassInfo classInfo{};
        ASSERT_EQ(session.factory->getClassInfo(i, &classInfo), Steinberg::kResultOk);
        EXPECT_EQ(guidText(classInfo.cid), ids[i]);
    }
    Steinberg::PClassInfo outside{};
    // With three classes the valid indexes are 0 to 2, so 3 is the first one outside.
    EXPECT_NE(session.factory->getClassInfo(3, &outside), Steinberg::kResultOk);

    auto *factory3 = session.query<Steinberg::IPluginFactory3>();
    ASSERT_NE(factory3, nullptr);
    Steinberg::PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(1, &wide), Steinberg::kResultOk);
    EXPECT_EQ(fixed_text(wide.category), "Audio Module Class");
    // The letter outside ASCII shows that the name arrives as UTF-16 code units and is not
    // narrowed on the way.
    EXPECT_EQ(fixed_text(wide.name), u"Fj\u00F8rd Pad");
    EXPECT_EQ(fixed_text(wide.subCategories), "Instrument|Synth");
    // The class leaves its vendor empty although the factory names one; the record is not filled
    // in from the factory.
    EXPECT_EQ(fixed_text(wide.vendor), u"");
    // The controller has no Unicode record, so a reader falls back to getClassInfo2 for it alone.
    EXPECT_NE(factory3->getClassInfoUnicode(2, &wide), Steinberg::kResultOk);
    Steinberg::PClassInfo2 info2{};
    ASSERT_EQ(factory3->getClassInfo2(2, &info2), Steinberg::kResultOk);
    EXPECT_EQ(fixed_text(info2.category), "Component Controller Class");
    EXPECT_EQ(fixed_text(info2.vendor), "Northwind Audio");
    // One reference is left, the session's own, which its destructor takes down to 0.
    EXPECT_EQ(factory3->release(), 1u);
}

TEST(FixtureModules, Vst3Factory2RefusesFactory3) {
    Vst3Session session(zrv_test::vst3Module("ZrvFactory2", "ZrvFactory2"));
    ASSERT_NE(session.factory, nullptr);
    // query also checks that the refusal set the pointer to null, so a host can test either one.
    EXPECT_EQ(session.query<Steinberg::IPluginFactory3>(), nullptr);

    auto *factory2 = session.query<Steinberg::IPluginFactory2>();
    ASSERT_NE(factory2, nullptr);
    ASSERT_EQ(factory2->countClasses(), 2);
    Steinberg::PClassInfo2 info{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info), Steinberg::kResultOk);
    EXPECT_EQ(guidText(info.cid), "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    EXPECT_EQ(fixed_text(info.name), "Glacier Reverb");
    EXPECT_EQ(fixed_text(info.subCategories), "Fx|Reverb");
    EXPECT_EQ(fixed_text(info.sdkVersion), "VST 3.7.4");
    EXPECT_EQ(factory2->release(), 1u);
}

TEST(FixtureModules, Vst3NegativeClassCountReadsNoClass) {
    Vst3Session session(zrv_test::vst3Module("ZrvNegativeCount", "ZrvNegativeCount"));
    ASSERT_NE(session.factory, nullptr);
    EXPECT_EQ(session.factory->countClasses(), -1);
    // The bound turns -1 into 0, so a loop from 0 up to the count asks for no class at all.
    EXPECT_EQ(platform::bounded_vst3_class_count(session.factory->countClasses()), 0);
}

TEST(FixtureModules, Vst3EntryThatFailsRefusesToStart) {
    // Opened without a Vst3Session, which would record the refused entry as a failure of the test.
    const DynamicModule module = openOrFail(zrv_test::vst3Module("ZrvEntryFails", "ZrvEntryFails"));
    EXPECT_FALSE(module.function<Steinberg::ModuleEntryProc>("ModuleEntry")(module.handle()));
    // ModuleExit still answers true after an entry that refused.
    EXPECT_TRUE(module.function<Steinberg::ModuleExitProc>("ModuleExit")());
}

namespace {

// Points ZRV_FIXTURE_TRACE at a fresh file for the life of the object.
class TraceFile {
public:
    // mkstemp creates the file and writes its unique name into the string in place. The descriptor
    // is not needed after that, because the fixtures get the file by its path through the
    // environment.
    TraceFile() {
        std::string pattern = (fs::temp_directory_path() / "zrv-fixture-trace-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        EXPECT_GE(fd, 0);
        ::close(fd);
        mPath = pattern;
        ::setenv("ZRV_FIXTURE_TRACE", mPath.c_str(), 1);
    }
    // The variable goes first, so no module is pointed at the file once it is removed.
    ~TraceFile() {
        ::unsetenv("ZRV_FIXTURE_TRACE");
        fs::remove(mPath);
    }
    // A file that cannot be opened gives no lines, which a comparison with the expected list then
    // shows.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::ifstream in(mPath);
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

private:
    fs::path mPath;
};

} // namespace

TEST(FixtureModules, TraceRecordsTheCallsInOrder) {
    // Declared before the modules, so it outlives them and also catches the calls made while a
    // session is torn down.
    TraceFile trace;
    {
        // The inner block ends the session, so its release and ModuleExit are on record before the
        // VST2 part starts and before the trace is read.
        Vst3Session session(zrv_test::vst3Module("ZrvFactory2", "ZrvFactory2"));
        ASSERT_NE(session.factory, nullptr);
        EXPECT_EQ(session.query<Steinberg::IPluginFactory3>(), nullptr);
    }
    {
        const DynamicModule module = openOrFail(zrv_test::vst2Fixture("shell"));
        vst2::AEffect *shell = callEntry(module.function<vst2::EntryProc>("VSTPluginMain"));
        dispatch(shell, vst2::effGetPlugCategory);
        dispatch(shell, vst2::effClose);
    }
    const std::string shellId = std::to_string(vst2::fourCharCode('Z', 'r', 'S', 'h'));
    // The numbers 35 and 1 are the opcodes of effGetPlugCategory and effClose, in the order
    // dispatched above. Closing leaves two lines, one for the dispatch and one for the close
    // itself.
    const std::vector<std::string> expected = {
        "ModuleEntry handle",
        "GetPluginFactory",
        "queryInterface refused",
        "release 0",
        "ModuleExit",
        "entry VSTPluginMain 0",
        "dispatch " + shellId + " 35 0 0",
        "dispatch " + shellId + " 1 0 0",
        "close " + shellId,
    };
    EXPECT_EQ(trace.lines(), expected);
}
