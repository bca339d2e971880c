/*
 * Checks which log lines come out when messages and exceptions are reported inside `captured`. The
 * filter counts occurrences by key: the first 99 come out unchanged, the hundredth carries its
 * count and is followed by a notice, and the next line for that key is the 200th. The suppressor
 * saves TException::LogMode, sets it to 0 and puts the saved value back at the end of its scope,
 * so scopes nest like a stack.
 */
#include "appenv/ExceptionLogging.h"

#include "appenv_test_support.h"

using appenv_test::captured;

TEST(SLogFilteredMessage, TwoHundredFiftyOccurrencesOfOneKey) {
    const auto lines = captured([] {
        for (int i = 0; i < 250; ++i)
            SLogFilteredMessage(TString(u"disk busy"), TString(u"Test::Key250"));
    });
    // 99 plain lines, the 100th with its count, the notice and the 200th with its count make 102;
    // occurrences 201 to 250 add nothing.
    ASSERT_EQ(lines.size(), 102u);
    for (std::size_t i = 0; i < 99; ++i)
        EXPECT_EQ(lines[i], "Exception: disk busy");
    EXPECT_EQ(lines[99], "Exception: (Logged 100 times) disk busy");
    EXPECT_EQ(lines[100], "Exception: Message \"Test::Key250\" will be filtered from now on");
    EXPECT_EQ(lines[101], "Exception: (Logged 200 times) disk busy");
}

TEST(SLogFilteredMessage, KeysAreCountedNotTextsAndLineFeedsBecomeBlanks) {
    const auto lines = captured([] {
        for (int i = 0; i < 99; ++i)
            SLogFilteredMessage(TString::FromInt(i), TString(u"Test::Shared"));
        SLogFilteredMessage(TString(u"other\ntext"), TString(u"Test::Shared"));
        SLogFilteredMessage(TString(u"first\nof\nits key"), TString(u"Test::Fresh"));
    });
    ASSERT_EQ(lines.size(), 102u);
    EXPECT_EQ(lines[99], "Exception: (Logged 100 times) other text");
    EXPECT_EQ(lines[101], "Exception: first of its key");
}

TEST(TExceptionLogSuppressor, NestsRestoresAndCanBeDismissed) {
    const auto before = TException::LogMode;
    {
        TExceptionLogSuppressor outer;
        EXPECT_EQ(SExceptionLogMode(), 0);
        TException::LogMode = 1;
        {
            TExceptionLogSuppressor inner;
            EXPECT_EQ(TException::LogMode, 0);
        }
        EXPECT_EQ(TException::LogMode, 1);
        {
            TExceptionLogSuppressor dismissed;
            TException::LogMode = 7;
            // After Dismiss the destructor leaves the mode alone, so 7 survives the scope instead
            // of the 1 saved on entry.
            dismissed.Dismiss();
        }
        EXPECT_EQ(TException::LogMode, 7);
        TExceptionLogSuppressor moved;
        TExceptionLogSuppressor taker(std::move(moved));
    }
    EXPECT_EQ(TException::LogMode, before);
}

TEST(TExceptionLogSuppressor, ExceptionsMadeInsideStaySilent) {
    SInstallExceptionLoggingHooks();
    const auto lines = captured([] {
        {
            TExceptionLogSuppressor quiet;
            TException silent(TText(u"silent failure"));
        }
        TException loud(TText(u"loud failure"));
        SLogException(loud);
    });
    // The loud text comes twice: once when the exception is made with the hooks installed, once
    // from SLogException.
    EXPECT_EQ(lines, (std::vector<std::string>{"Exception: loud failure", "Exception: loud failure"}));
    EXPECT_EQ(TException::LogMode, 2);
    EXPECT_TRUE(SIsDefaultException(TException()));
}
