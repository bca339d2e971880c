/*
 * Checks how debug options from a text are reported and applied at start-up. One test parses
 * options straight into a temporary set and collects the messages about unknown and repeated ones.
 * The others write an options file, load it through the environment and apply it, each in its own
 * process because the effects are process-wide.
 */
#include "appenv/StartupDebugOptions.h"

#include "appenv/DebugOptions.h"
#include "appenv/Messages.h"
#include "appenv/TApplicationInfo.h"
#include "appenv_test_support.h"
#include "diagnostics/assert_log.h"
#include "shared/base/TNarrowString.h"

using appenv_test::captured;

namespace {

// Texts of the messages shown, in order; a test clears it before installing the handler.
std::vector<std::string> gMessages;

std::int32_t recordingHandler(std::int32_t, const TString &, const TString &text, const char *, std::int32_t, bool) {
    gMessages.emplace_back(text.ToUtf8().View());
    return 0;
}

// Loads the options of the text from a file named by OXILDEBUGOPTIONS, then applies the start-up options.
void loadAndApply(const std::string &optionText) {
    const auto file = appenv_test::freshFolder() / "Options.txt";
    appenv_test::writeFile(file, optionText);
    // The variable must be set before SLoadDebugOptions, which finds the file through it; the
    // additional one is cleared so that options from outside cannot mix in. Applying comes last,
    // since it works on what was loaded.
    setenv("OXILDEBUGOPTIONS", file.c_str(), 1);
    unsetenv("ADDITIONALOXILDEBUGOPTIONS");
    SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
    SLoadDebugOptions();
    SApplyCommandLineDebugOptions({"/bin/prog"});
    SApplyStartupDebugOptions();
}

} // namespace

TEST(SCheckDebugOptions, UnknownOptionsPerOccurrenceRepeatedOnesOncePerRepetition) {
    auto &store = SDebugOptions();
    const bool wasLoaded = store.mLoaded;
    // A set of its own in front receives the parsed options and is removed at the end, so the
    // store is left as it was found.
    store.mSets.emplace_front();
    store.mLoaded = true;
    LOptionsHelper::ParseOptionText("-Foo -Foo -TraceLog=a -TraceLog=b -Trace=1 -trace=2 -TRACE=3");
    gMessages.clear();
    SSetMessageHandler(&recordingHandler);
    SCheckDebugOptions();
    SSetMessageHandler(nullptr);
    const std::string unknown =
        "The options file [Options.txt] contains an unknown option \u2018-Foo\u2019 which will be ignored.";
    const auto repeated = [](const char *key) {
        return std::string("The options file [Options.txt] contains an option \u2018-") + key +
               "\u2019 more than once. Only the last instance will have any effect.";
    };
    // -Foo is reported twice as unknown but not as repeated. Keys are compared without case, so
    // Trace, trace and TRACE are one option given three times, which makes two repetitions, named
    // by the first two spellings.
    EXPECT_EQ(gMessages,
              (std::vector<std::string>{unknown, unknown, repeated("TraceLog"), repeated("Trace"), repeated("trace")}));
    EXPECT_EQ(store.mSets.front().size(), 7u);
    store.mSets.pop_front();
    store.mLoaded = wasLoaded;
}

TEST(SApplyStartupDebugOptions, AssertModeFromTheWholeOptionText) {
    struct TCase {
        const char *mOptions;
        std::uint32_t mBits;
        bool mInvalidLine;
    };
    // Case does not matter in the value. LogOnly sets 0x1, and the other two modes each add one
    // bit to it. The whole value must be one known name: a list of two valid names is invalid and
    // leaves the bits at 0.
    const TCase cases[] = {
        {"", 0, false},
        {"-SetAssertMode=logandabort", 0x10001, false},
        {"-SetAssertMode=LogOnly", 0x1, false},
        {"-SetAssertMode=LogAndBox", 0x101, false},
        {"-SetAssertMode=Box", 0, true},
        {"-SetAssertMode=LogOnly,LogAndBox", 0, true},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.mOptions);
        // A process for each case, so that neither the options nor the assert mode of one carries
        // over to the next.
        appenv_test::inChild([&] {
            const auto lines = captured([&] { loadAndApply(testCase.mOptions); });
            bool sawInvalid = false;
            for (const auto &line : lines)
                sawInvalid |= line.starts_with("Options: Invalid parameter for option SetAssertMode: ");
            EXPECT_EQ(SAssertMode().mBits, testCase.mBits);
            EXPECT_EQ(sawInvalid, testCase.mInvalidLine);
        });
    }
}

TEST(SApplyStartupDebugOptions, ForcedCrashEndsTheProcess) {
    // The empty pattern accepts any output; what counts is that the process dies while the options
    // are applied.
    EXPECT_DEATH(loadAndApply("-ForceCrashWithAccessViolation"), "");
}
