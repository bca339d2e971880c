/*
 * Sends messages, exceptions and fatal errors through the message handler and checks what is
 * shown, logged and answered. SMessageBox fills in the placeholders, logs the text and hands it to
 * the installed handler, whose return value becomes the answer. The handler is process-wide, so
 * the fixture clears it after each test. Fatal paths end the process and therefore run inside
 * EXPECT_EXIT, with their lines routed to stderr, where the parent can match them.
 */
#include "appenv/Messages.h"

#include "appenv/TApplicationInfo.h"
#include "appenv/ThreadState.h"
#include "appenv_test_support.h"
#include "shared/base/TNarrowString.h"
#include "support/fault_lines.h"

using appenv_test::captured;

namespace {

// One recorded handler call. The strings are copies, so they stay valid after the handler has
// returned.
struct TShown {
    std::int32_t mKind;
    std::string mCaption;
    std::string mText;
    std::string mKey;
    bool mHasLink;
};
std::vector<TShown> gShown;

// Answers 7, a value that neither the missing handler nor the default one gives (both 0), so a
// test can tell that the answer came from here.
std::int32_t recordingHandler(std::int32_t kind, const TString &caption, const TString &text, const char *key,
                              std::int32_t, bool hasLink) {
    gShown.push_back({kind, std::string(caption.ToUtf8().View()), std::string(text.ToUtf8().View()), key, hasLink});
    return 7;
}

// Each test sets the handler it needs and leaves none behind.
class MessageHandler : public ::testing::Test {
protected:
    void SetUp() override { gShown.clear(); }
    void TearDown() override { SSetMessageHandler(nullptr); }
};

// Takes what the action printed to stdout; the capture ends with the call, so calls can follow one
// another but not nest.
std::string stdoutOf(const std::function<void()> &action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace

TEST_F(MessageHandler, WithoutAHandlerTheMessageIsLoggedAsSuppressed) {
    SSetMessageHandler(nullptr);
    std::int32_t answer = -1;
    const auto lines = captured([&] { answer = SMessageBox(kPlainMessage, TText(u"Lost $1"), TString(u"x")); });
    // With nobody to ask, the answer is 0 and the log line is the sole trace of the message.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"Message Box: Lost x (suppressed, no message handler set!)"});
}

TEST_F(MessageHandler, MessageBoxFormatsLogsAndPassesKindAndKey) {
    SSetMessageHandler(&recordingHandler);
    std::int32_t answer = 0;
    const auto lines =
        captured([&] { answer = SMessageBox(kQuestionMessage, TText(u"A $1 B$2$3$4$5 C"), TString(u"q")); });
    EXPECT_EQ(answer, 7);
    // $1 becomes q, and $2 to $5, which have no argument, vanish: "A $1 B$2$3$4$5 C" gives "A q B
    // C".
    EXPECT_EQ(lines, std::vector<std::string>{"Message Box: A q B C"});
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].mKind, kQuestionMessage);
    EXPECT_EQ(gShown[0].mCaption, SApplicationInfo().GetName());
    // A text made in place has no resource key of its own and arrives with this fixed one.
    EXPECT_EQ(gShown[0].mKey, "OnTheFlyText");
    EXPECT_FALSE(gShown[0].mHasLink);
}

TEST_F(MessageHandler, DefaultHookPrintsTheWholeTextAndAnswersNo) {
    SInstallDefaultMessageHandler();
    std::int32_t answer = -1;
    const auto out = stdoutOf([&] { answer = SMessageBox(kQuestionMessage, TText(u"Keep $1?"), TString(u"y")); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(out, "Keep y?\n");
    // Text outside ASCII is written as UTF-8, not replaced by the fixed text.
    const TString unicode(u"Datei \u2018Gr\u00fc\u00dfe\u2019 fehlt \U0001F3B5");
    EXPECT_EQ(stdoutOf([&] { SDefaultErrorHook(0, TString(), unicode, "", 0, false); }),
              "Datei \u2018Gr\u00fc\u00dfe\u2019 fehlt \U0001F3B5\n");
    // An empty text is replaced by a fixed sentence, so the user never gets a blank line.
    EXPECT_EQ(stdoutOf([] { SDefaultErrorHook(0, TString(), TString(), "", 0, false); }), "An error occurred.\n");
}

TEST_F(MessageHandler, ExceptionsShowWithTheirKeyAndLinkFlag) {
    SSetMessageHandler(&recordingHandler);
    SShowException(TException(TText(TString(u"See $Link for help"), "AFile", "sErrorCantOpen")));
    SShowException(TException());
    // Two exceptions went in but one was shown: the default-constructed one is passed over
    // silently.
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].mText, "See $Link for help");
    EXPECT_EQ(gShown[0].mKey, "sErrorCantOpen");
    // $Link stays in the text as it is, and the handler learns of it through the flag.
    EXPECT_TRUE(gShown[0].mHasLink);
    EXPECT_EQ(gShown[0].mCaption, std::string(SApplicationInfo().GetName()) + " Message");
}

// The thread state and the routes are set inside the child, since neither would reach the parent.
// The first run checks the reason after the colon, the second that an empty reason drops the colon
// too. The box text is compared in the parent, where asking for it does not end the process.
TEST(FatalError, LogsTheReasonShowsTheFixedBoxAndExitsWithOne) {
    EXPECT_EXIT(
        {
            auto lines = std::make_shared<appenv_test::Lines>();
            lines->mToStderr = true;
            zorvant::logging::LineCapture capture(lines);
            zorvant::testing::RouteFaultLinesToStderr({"uncond-default"});
            SSetThreadState(kMainThreadState);
            FatalError(u"x");
        },
        ::testing::ExitedWithCode(1), "Exception: Fatal Error: x");
    EXPECT_EXIT(
        {
            auto lines = std::make_shared<appenv_test::Lines>();
            lines->mToStderr = true;
            zorvant::logging::LineCapture capture(lines);
            zorvant::testing::RouteFaultLinesToStderr({"uncond-default"});
            SSetThreadState(kMainThreadState);
            FatalError(TString());
        },
        ::testing::ExitedWithCode(1), "Exception: Fatal Error\n");
    EXPECT_EQ(std::string(SFatalMessageBoxText().ToUtf8().View()),
              "A serious program error has occurred.\nOxil will shut down after this message box is closed.\n\n"
              "Please restart Oxil and follow the instructions in the\n"
              "'Report a Crash' guide that will appear in Oxil's help window.");
}

TEST(SShowCustomizedMessage, WithoutACallbackIsFatal) {
    // The fatal path needs a process in which no callback has been set, so this is checked before
    // the child starts.
    EXPECT_FALSE(SHasCustomizedMessageCallback());
    // The lost message is written before the fatal line, so its text can still be found in the
    // log. The parentheses are escaped because the expected output is a regular expression.
    EXPECT_EXIT(
        {
            auto lines = std::make_shared<appenv_test::Lines>();
            lines->mToStderr = true;
            zorvant::logging::LineCapture capture(lines);
            zorvant::testing::RouteFaultLinesToStderr({"uncond-default"});
            SSetThreadState(kMainThreadState);
            SShowCustomizedMessage(TString(u"hello"));
        },
        ::testing::ExitedWithCode(1),
        "SShowCustomizedMessage\\(\\) called too early. Message: hello\nException: Fatal Error: "
        "SShowCustomizedMessage");
}
