/*
 * Causes real faults in death-test children and checks the exit code, the lines on standard error
 * and the dump files left in a temporary folder. A child that faults first calls InstallAs, which
 * routes the log lines, sets the hooks and installs crash handling. The parent then reads the
 * folder, whose path the child received through an environment variable. The remaining tests call
 * the dump clean-up, option and code functions without a fault. The option map, the folder path
 * and gOxil are process-wide, so a test must not leave its values behind for the next one.
 */
#include "diagnostics/crash_handling.h"

#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_line.h"
#include "diagnostics/log_startup.h"
#include "shared/base/FatalExit.h"
#include "support/captured_lines.h"
#include "support/fault_lines.h"
#include "support/overflow_stack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace crash_handling_test {

// Calls its pure function from the base constructor, where the derived part does not exist yet.
class Base {
public:
    Base() { CallIt(this); }
    virtual ~Base() = default;
    virtual void Pure() = 0;

private:
    // Out of the compiler's sight, so the call goes through the table of the base under construction.
    [[gnu::noinline]] static void CallIt(Base *self) {
        // The pointer is read back from a volatile, so the compiler cannot tell which object it
        // names and cannot settle the call at compile time.
        Base *volatile opaque = self;
        opaque->Pure();
    }
};

class Derived : public Base {
public:
    // The text would show that the override was reached. That cannot happen from the base
    // constructor, because the object is still a Base while it runs.
    void Pure() override { std::fputs("derived\n", stderr); }
};

} // namespace crash_handling_test

namespace {

// Lines of the death-test child, sent where EXPECT_EXIT reads them.
class StderrLines : public zorvant::logging::ILogLines {
public:
    void addLine(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
};

using TextLines = zorvant::testing::CapturedLines;

// Returned by reference so that SetUp can set the path which the hook and the checks read later.
fs::path &TempFolderPath() {
    static fs::path path;
    return path;
}

fs::path TempFolder() {
    fs::create_directories(TempFolderPath());
    return TempFolderPath();
}

// IsOxil carries no state of its own, so its answer travels through this global, which must be set
// before the hooks are used.
bool gOxil = false;
bool IsOxil() { return gOxil; }
std::string FileTag() { return "Oxil_9.9.9"; }

// What the application environment's FatalError does, in short: log the message, then end through
// the fatal exit once crash handling is installed.
void StandInFatalError(std::u16string_view message) {
    zorvant::logging::openErrorLine() << "Fatal Error: " << message;
    SFatalExit();
}

std::map<std::string, TDebugOptionValue> &Options() {
    static std::map<std::string, TDebugOptionValue> options;
    return options;
}

// Reads the map at the time of the call, so an option added after the lookup was installed is
// found at once. Names must match in case, and an absent one gives nullopt.
std::optional<TDebugOptionValue> LookUp(std::string_view name) {
    const auto found = Options().find(std::string(name));
    if (found == Options().end()) {
        return std::nullopt;
    }
    return found->second;
}

// Sets up crash handling in the death-test child, as the application set-up would.
void InstallAs(bool oxil, bool withFatalErrorHandler = true) {
    // Static because the fault comes after InstallAs has returned; a local capture would be gone
    // by then and its lines would not reach standard error.
    static std::unique_ptr<zorvant::logging::LineCapture> capture;
    capture = std::make_unique<zorvant::logging::LineCapture>(std::make_shared<StderrLines>());
    zorvant::testing::RouteFaultLinesToStderr({"dev"});
    gOxil = oxil;
    TCrashHandlingHooks hooks;
    hooks.mIsOxilApplication = IsOxil;
    hooks.mTempFolder = TempFolder;
    hooks.mFileTag = FileTag;
    // A null handler stands for a process without the application environment. A test can still
    // supply one afterwards through SSetFatalErrorHook.
    hooks.mFatalError = withFatalErrorHandler ? StandInFatalError : nullptr;
    SSetCrashHandlingHooks(hooks);
    SInstallCrashHandling();
}

// A write into the null page, as through a member of a null pointer. Not through null itself, which the
// undefined-behaviour sanitizer would report before the fault happens.
[[noreturn]] void DereferenceNull() {
    // Held in a volatile so that the compiler cannot see a constant address near null and drop or
    // replace the write.
    volatile std::uintptr_t nullMember = 16;
    *reinterpret_cast<volatile int *>(nullMember) = 1;
    // Keeps the promise of [[noreturn]] should the write not fault.
    std::abort();
}

std::vector<fs::path> DumpFiles() {
    std::vector<fs::path> dumps;
    std::error_code error;
    // With the error code given, a missing folder yields an empty list instead of an exception.
    for (const auto &entry : fs::directory_iterator(TempFolderPath(), error)) {
        if (entry.path().extension() == ".dmp") {
            dumps.push_back(entry.path());
        }
    }
    return dumps;
}

class CrashHandling : public testing::Test {
protected:
    void SetUp() override {
        // In this style the child starts the test program afresh rather than only forking, so code
        // placed before a death statement runs in the child as well.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A death-test child runs the test again from the start; it inherits the folder of its parent
        // through the environment and must find it as the parent left it.
        if (const char *inherited = std::getenv("CRASH_HANDLING_TEST_FOLDER")) {
            TempFolderPath() = inherited;
        } else {
            // The process id keeps test programs that run at the same time out of each other's
            // folders.
            TempFolderPath() = fs::temp_directory_path() / ("crash_handling_test_" + std::to_string(getpid()));
            setenv("CRASH_HANDLING_TEST_FOLDER", TempFolderPath().c_str(), 1);
            // Process ids are reused, so a folder of that name may remain from an earlier run.
            // Only the parent clears it.
            fs::remove_all(TempFolderPath());
        }
        fs::create_directories(TempFolderPath());
        SInstallDebugOptionLookup(LookUp);
        Options().clear();
    }
    void TearDown() override {
        // A child ends inside its death statement and does not get here, so its dump is still
        // there for the parent to read.
        fs::remove_all(TempFolderPath());
        // If the variable stayed set, the next SetUp in this process would take the folder for an
        // inherited one and skip clearing it.
        unsetenv("CRASH_HANDLING_TEST_FOLDER");
    }
};

} // namespace

// The pattern asks for the fault line first and the fatal error after it, with any lines between
// them.
TEST_F(CrashHandling, NullDereferenceEndsAsAnUnhandledExceptionWithoutDump) {
    EXPECT_EXIT(
        {
            InstallAs(false);
            DereferenceNull();
        },
        testing::ExitedWithCode(1),
        "Windows Exception: EXCEPTION_ACCESS_VIOLATION\n(.|\n)*Fatal Error: Unhandled exception");
    // InstallAs(false) makes this a process that is not the host application, so the fault must
    // leave no dump file.
    EXPECT_TRUE(DumpFiles().empty());
}

TEST_F(CrashHandling, WithoutTheEnvironmentTheFaultStillEndsWithCodeOne) {
    EXPECT_EXIT(
        {
            InstallAs(false, false);
            DereferenceNull();
        },
        testing::ExitedWithCode(1), "Windows Exception: EXCEPTION_ACCESS_VIOLATION");
}

// The hook is set after crash handling was installed and must still be called, so the two may come
// in this order.
TEST_F(CrashHandling, FaultEndsThroughTheInstalledFatalErrorHook) {
    EXPECT_EXIT(
        {
            InstallAs(false, false);
            SSetFatalErrorHook(StandInFatalError);
            DereferenceNull();
        },
        testing::ExitedWithCode(1), "Windows Exception: EXCEPTION_ACCESS_VIOLATION\n(.|\n)*Fatal Error: Unhandled");
}

// The hook itself faults. The second fault must neither loop nor change the exit code.
TEST_F(CrashHandling, FaultWhileHandlingAFaultStillEndsWithCodeOne) {
    EXPECT_EXIT(
        {
            InstallAs(false, false);
            SSetFatalErrorHook([](std::u16string_view) { DereferenceNull(); });
            DereferenceNull();
        },
        testing::ExitedWithCode(1), "Windows Exception: EXCEPTION_ACCESS_VIOLATION");
}

// The overflowing thread has no stack left to run a signal handler on, so the report depends on
// the handler having a stack of its own.
TEST_F(CrashHandling, StackOverflowIsReported) {
    EXPECT_EXIT(
        {
            InstallAs(false);
            zorvant::testing::OverflowStack();
        },
        testing::ExitedWithCode(1), "Windows Exception: EXCEPTION_STACK_OVERFLOW\n(.|\n)*Fatal Error: Unhandled");
}

// Ending only the faulting thread would let join return and the statement finish, and the death
// test would fail.
TEST_F(CrashHandling, FaultOnAnotherThreadEndsTheProcessToo) {
    EXPECT_EXIT(
        {
            InstallAs(false);
            std::thread reader([] { DereferenceNull(); });
            reader.join();
        },
        testing::ExitedWithCode(1), "Windows Exception: EXCEPTION_ACCESS_VIOLATION");
}

// Constructing the object is enough, since Base() makes the call. The line starts with
// "Exception:" and not "Windows Exception:", which tells this path from a memory fault.
TEST_F(CrashHandling, PureVirtualCallIsReported) {
    EXPECT_EXIT(
        {
            InstallAs(false);
            crash_handling_test::Derived derived;
        },
        testing::ExitedWithCode(1),
        "Exception: Handle Exception: Pure virtual call\n(.|\n)*Fatal Error: Unhandled exception");
}

TEST_F(CrashHandling, HostApplicationWritesOneDumpOfTheFault) {
    EXPECT_EXIT(
        {
            InstallAs(true);
            if (!SHasCrashDumpFile()) {
                std::fputs("no dump file\n", stderr);
            }
            DereferenceNull();
        },
        testing::ExitedWithCode(1), "Windows Exception: EXCEPTION_ACCESS_VIOLATION");
    const auto dumps = DumpFiles();
    ASSERT_EQ(dumps.size(), 1u);
    // rfind from position 0 is a prefix test: the name must begin with the text of FileTag and an
    // underscore.
    EXPECT_EQ(dumps.front().filename().string().rfind("Oxil_9.9.9_", 0), 0u);
    std::ifstream dump(dumps.front());
    const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Exception: EXCEPTION_ACCESS_VIOLATION (0xC0000005)"), std::string::npos);
    EXPECT_NE(text.find("Backtrace:"), std::string::npos);
}

TEST_F(CrashHandling, TwoThreadsFaultingAtOnceMakeOneDump) {
    EXPECT_EXIT(
        {
            InstallAs(true);
            std::atomic<int> ready{0};
            const auto fault = [&ready] {
                // Each thread counts itself and spins until the count is 2, so neither can fault
                // before the other is running and the two faults fall close together.
                ++ready;
                while (ready.load() < 2) {
                }
                DereferenceNull();
            };
            std::thread first(fault);
            std::thread second(fault);
            first.join();
            second.join();
        },
        testing::ExitedWithCode(1), "Windows Exception: EXCEPTION_ACCESS_VIOLATION");
    const auto dumps = DumpFiles();
    ASSERT_EQ(dumps.size(), 1u);
    std::ifstream dump(dumps.front());
    const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    const auto first = text.find("Exception: EXCEPTION_ACCESS_VIOLATION");
    ASSERT_NE(first, std::string::npos);
    // One file alone would not prove one dump, as both threads could have written into it. The
    // second search starts one character past the first match and must find nothing.
    EXPECT_EQ(text.find("Exception: EXCEPTION_ACCESS_VIOLATION", first + 1), std::string::npos);
}

TEST_F(CrashHandling, HostApplicationRemovesAnUnusedDumpAtExitAndEmptyOnesAtStart) {
    // Left by an earlier run that was killed, and files that are not empty dumps.
    std::ofstream(TempFolderPath() / "Oxil_1_2000_01_01__00_00_00.dmp").close();
    std::ofstream(TempFolderPath() / "Oxil_1_2000_01_02__00_00_00.dmp") << "dump";
    std::ofstream(TempFolderPath() / ".hidden.dmp").close();
    std::ofstream(TempFolderPath() / "notes.txt").close();
    gOxil = true;
    TCrashHandlingHooks hooks;
    hooks.mIsOxilApplication = IsOxil;
    hooks.mTempFolder = TempFolder;
    hooks.mFileTag = FileTag;
    SSetCrashHandlingHooks(hooks);
    // Of the four files only the first goes: the second has content, the third is hidden and the
    // fourth has another extension.
    SDeleteEmptyCrashDumps();
    EXPECT_FALSE(fs::exists(TempFolderPath() / "Oxil_1_2000_01_01__00_00_00.dmp"));
    EXPECT_TRUE(fs::exists(TempFolderPath() / "Oxil_1_2000_01_02__00_00_00.dmp"));
    EXPECT_TRUE(fs::exists(TempFolderPath() / ".hidden.dmp"));
    EXPECT_TRUE(fs::exists(TempFolderPath() / "notes.txt"));

    SCrashDumpFileName();
    ASSERT_TRUE(SCreateCrashDumpFile());
    EXPECT_TRUE(fs::exists(SCrashDumpPath()));
    // The dump file is made ahead of a fault and stays empty without one, which is why removing
    // crash handling may delete it.
    EXPECT_EQ(fs::file_size(SCrashDumpPath()), 0u);
    SRemoveCrashHandling();
    EXPECT_FALSE(fs::exists(SCrashDumpPath()));
    EXPECT_FALSE(SHasCrashDumpFile());
    // The flag and the hooks outlive the test, so both are reset for the tests that follow.
    gOxil = false;
    SSetCrashHandlingHooks({});
}

TEST_F(CrashHandling, DumpTypeOption) {
    struct Case {
        const char *value;
        std::int32_t type;
        const char *line;
    };
    // "MEDIUM" and "full" show that case does not matter. An unknown value falls back to the
    // normal type and is reported by a line of its own.
    const Case cases[] = {
        {"MEDIUM", kCrashDumpMedium, ""},
        {"full", kCrashDumpFull,
         "Quarry: WARNING: Full crash dumps enabled. Such a dump includes your document, "
         "undo history, and personally identifyable information. Do not share such a dump "
         "openly."},
        {"verbose", kCrashDumpNormal, "Quarry: Unrecognised dump type: verbose"},
    };
    for (const Case &c : cases) {
        const auto install = [&c] {
            auto lines = std::make_shared<TextLines>();
            {
                zorvant::logging::LineCapture capture(lines);
                // Set inside the child, so one case does not leave its option to the next.
                Options()["_DumpType"] = TDebugOptionValue{c.value, {c.value}};
                SInstallCrashHandling();
            }
            // Printed after the block has closed the capture; standard error is the stream the
            // parent compares.
            std::fprintf(stderr, "type %d [%s]", SCrashDumpType(), lines->text().c_str());
            std::exit(0);
        };
        // A plain substring is compared because the brackets and dots of the expected text would
        // have a meaning of their own in a regular expression.
        EXPECT_EXIT(install(), testing::ExitedWithCode(0),
                    testing::HasSubstr("type " + std::to_string(c.type) + " [" + c.line));
    }
}

// Having a name or a mapping does not make a code fatal: breakpoint and illegal_instruction map to
// 0x80000003 and 0xC000001D, and neither counts as fatal.
TEST(CrashHandlingCodes, NamesAndFatalCodes) {
    EXPECT_STREQ(SExceptionCodeName(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_STREQ(SExceptionCodeName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_STREQ(SExceptionCodeName(0x80000029), "STATUS_UNWIND_CONSOLIDATE");
    EXPECT_STREQ(SExceptionCodeName(0xE06D7363), "unknown");
    EXPECT_TRUE(SIsFatalExceptionCode(0xC0000005));
    EXPECT_TRUE(SIsFatalExceptionCode(0xC0000094));
    EXPECT_FALSE(SIsFatalExceptionCode(0x80000003));
    EXPECT_FALSE(SIsFatalExceptionCode(0xC000001D));
    EXPECT_FALSE(SIsFatalExceptionCode(0xE06D7363));
    using zorvant::platform::fault_kind;
    EXPECT_EQ(SExceptionCodeOfFault(fault_kind::access_violation), 0xC0000005u);
    EXPECT_EQ(SExceptionCodeOfFault(fault_kind::int_divide_by_zero), 0xC0000094u);
    EXPECT_EQ(SExceptionCodeOfFault(fault_kind::breakpoint), 0x80000003u);
    EXPECT_EQ(SExceptionCodeOfFault(fault_kind::illegal_instruction), 0xC000001Du);
}

TEST(CrashHandlingCodes, LogFilesFolderOption) {
    // This test has no fixture, so it installs the lookup and empties the options itself, at the
    // end too, or LogFilesDir would remain for later tests.
    SInstallDebugOptionLookup(LookUp);
    Options().clear();
    EXPECT_EQ(SLogFilesFolderOr("/var/log/x"), fs::path("/var/log/x"));
    Options()["LogFilesDir"] = {"/tmp/logs", {"/tmp/logs"}};
    EXPECT_EQ(SLogFilesFolderOr("/var/log/x"), fs::path("/tmp/logs"));
    Options().clear();
}
