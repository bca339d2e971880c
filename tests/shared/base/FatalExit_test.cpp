/*
 * Checks the functions that end the process on a fatal error and the hooks they call on the way.
 * What ends the process runs inside EXPECT_EXIT, in a child process, so a hook set there
 * disappears with it. The remaining tests run in the parent and cover results that come back
 * normally, such as allocated memory, the console line of the message box and the document step
 * hook.
 */
#include "shared/base/FatalExit.h"

#include "FatalHookProbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

namespace {

// Keeps the parent test process free of hooks that a test set.
struct FatalExit : testing::Test {
    // Matters for tests that set a hook outside EXPECT_EXIT, since these hooks are global and
    // would still be set in the next test.
    void TearDown() override {
        SSetFatalErrorHook(nullptr);
        SSetDefaultFatalErrorHook(nullptr);
        SSetDocumentStepHook(nullptr);
    }
};

// Raises a second fatal error while the first is still being handled. If the hook were entered
// again it would print "hook entry 2", which the test forbids.
void SSecondFatalErrorHook(std::u16string_view message) {
    probe::SRecordingHook(message);
    SFatalError(u"second");
}

void SExitHook() { std::fputs("exit hook ran\n", stderr); }

} // namespace

TEST_F(FatalExit, WithoutHookEndsSilentlyWithCodeOne) {
    // The pattern matches only empty standard error output.
    EXPECT_EXIT(SFatalError(u"unseen"), testing::ExitedWithCode(1), "^$");
}

TEST_F(FatalExit, HookReceivesMessageThenProcessEndsWithCodeOne) {
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            SFatalError(u"Something broke");
        },
        testing::ExitedWithCode(1), "hook entry 1: \\[Something broke\\] \\(15 units\\)");
}

TEST_F(FatalExit, MessageViewNeedNotBeTerminated) {
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            SFatalError(std::u16string_view(u"abcdef", 3));
        },
        testing::ExitedWithCode(1), "\\[abc\\] \\(3 units\\)");
}

TEST_F(FatalExit, FatalErrorInsideHookCrashesWithoutEnteringHookTwice) {
    EXPECT_EXIT(
        {
            SSetFatalErrorHook(&SSecondFatalErrorHook);
            SFatalError(u"first");
        },
        probe::SDiedOfAccessViolation, AllOf(HasSubstr("hook entry 1: [first]"), Not(HasSubstr("hook entry 2"))));
}

TEST_F(FatalExit, OutOfMemoryHasNoPrefix) {
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            SFatalOutOfMemory();
        },
        testing::ExitedWithCode(1), "hook entry 1: \\[Out of memory\\]");
}

// The memory is released with std::free, so it has to come from the matching C allocator. A
// request for zero bytes also returns a pointer that is not null.
TEST_F(FatalExit, AllocateOrDieEndsOnRefusedRequest) {
    void *memory = SAllocateOrDie(64);
    ASSERT_NE(memory, nullptr);
    std::free(memory);
    memory = SAllocateOrDie(0);
    EXPECT_NE(memory, nullptr);
    std::free(memory);

    if (probe::kSanitized)
        GTEST_SKIP() << "AddressSanitizer stops a refused request itself";
    EXPECT_EXIT(
        {
            probe::SInstallRecordingHook();
            SAllocateOrDie(std::uint64_t{1} << 62);
        },
        testing::ExitedWithCode(1), "\\[Out of memory\\]");
}

TEST_F(FatalExit, FatalExitRunsExitHookThenEndsWithCodeOne) {
    EXPECT_EXIT(SFatalExit(), testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(
        {
            SSetExitHook(&SExitHook);
            SFatalExit();
        },
        testing::ExitedWithCode(1), "exit hook ran");
}

TEST_F(FatalExit, ForceCrashIsAnAccessViolation) { EXPECT_EXIT(SForceCrash(), probe::SDiedOfAccessViolation, ""); }

// Naming a default hook and installing it are separate steps: installing with none named leaves
// the hook null, and naming one alone doesn't activate it.
TEST_F(FatalExit, DefaultHookIsInstalledOnlyOnceNamed) {
    SInstallDefaultFatalErrorHook();
    EXPECT_EQ(SGetFatalErrorHook(), nullptr);

    SSetDefaultFatalErrorHook(&probe::SRecordingHook);
    EXPECT_EQ(SGetFatalErrorHook(), nullptr);
    SInstallDefaultFatalErrorHook();
    EXPECT_EQ(SGetFatalErrorHook(), &probe::SRecordingHook);
}

TEST_F(FatalExit, BatchModeIsOffUnlessSet) { EXPECT_FALSE(SIsBatchMode()); }

TEST_F(FatalExit, ErrorMessageBoxWritesOneConsoleLine) {
    struct Case {
        std::u16string text;
        std::string line;
    };
    const std::u16string longText(2000, u'x');
    // Text is cut to 1023 units and ends at the first null. A carriage return and a line feed each
    // become a space, hence two between "two" and "lines". The output is UTF-8: a surrogate pair
    // becomes one four-byte character, and a lone surrogate becomes the replacement character EF
    // BF BD.
    const std::vector<Case> cases = {
        {u"Disk full", "Disk full\n"},
        {longText, std::string(1023, 'x') + "\n"},
        {std::u16string(u"before\0after", 12), "before\n"},
        {u"two\r\nlines", "two  lines\n"},
        {u"Gr\u00FC\u00DFe \u20AC \U0001F600", "Gr\xC3\xBC\xC3\x9F"
                                               "e \xE2\x82\xAC \xF0\x9F\x98\x80\n"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx\n"},
        {u"", "\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        // The second argument does not appear in the expected line; only the text is printed.
        const std::int32_t answer = SShowErrorMessageBox(c.text, u"VudivaVadezaz");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(answer, kMessageBoxResultOk);
    }
}

// Without a hook the call returns 0. The hook gives each argument its own decimal place, 1000 +
// 200 + 30 + 4 = 1234, so swapped arguments would change the result.
TEST_F(FatalExit, DocumentStepHookPassesArgumentsAndResult) {
    EXPECT_EQ(SCallDocumentStepHook(1, 2, 3, 4), 0);
    SSetDocumentStepHook([](std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) -> std::intptr_t {
        return a * 1000 + b * 100 + c * 10 + d;
    });
    EXPECT_EQ(SCallDocumentStepHook(1, 2, 3, 4), 1234);
}
