/*
 * Checks how an exception builds its message and key, when it is logged and how living exceptions
 * are counted. Making an exception triggers the logging: mode 1 calls the second hook with message
 * and filter key, mode 2 calls the first with the message alone, and the other modes tried here
 * log nothing. The fixture's hooks append to the vector behind Logged(), which the tests then
 * read. Mode, hooks and count are shared by the whole process, so tests must set the mode before
 * they make an exception.
 */
#include "shared/base/TException.h"

#include "shared/base/RegisteredTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LogEntry {
    std::string message;
    std::string filterKey; // empty for an exception line
    // LogMode as the hook sees it. A 0 here shows that logging is switched off while a hook runs.
    std::int32_t modeDuringCall;
};

std::vector<LogEntry> &Logged() {
    static std::vector<LogEntry> sLogged;
    return sLogged;
}

// Installs recording log hooks and restores the mode and the previous hooks afterwards.
class TExceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The vector is static and would otherwise still hold the lines of the previous test.
        Logged().clear();
        mSavedMode = TException::LogMode;
        mSavedHooks = SInstallExceptionLogHooks(
            {[](const TString &message) {
                 Logged().push_back({message.ToStdString(), "", TException::LogMode});
             },
             [](const TString &message, const TString &key) {
                 Logged().push_back({message.ToStdString(), key.ToStdString(), TException::LogMode});
             }});
    }
    void TearDown() override {
        SInstallExceptionLogHooks(mSavedHooks);
        TException::LogMode = mSavedMode;
    }

    std::int32_t mSavedMode = 0;
    TExceptionLogHooks mSavedHooks;
};

} // namespace

TEST_F(TExceptionTest, RegisteredTextWithoutLanguageGivesAnEmptyMessageButItsKey) {
    TException::LogMode = 2;
    const TException error(NTexts::AFile::sErrorCantOpen, TString("/tmp/missing"));
    EXPECT_EQ(error.GetMessageUtf8(), "");
    EXPECT_EQ(error.GetKey(), TString("sErrorCantOpen"));
    EXPECT_FALSE(error.IsMadeWithoutText());
    // The empty message is logged all the same; mode 2 does not filter it out.
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].message, "");
    EXPECT_EQ(Logged()[0].filterKey, "");
    EXPECT_EQ(Logged()[0].modeDuringCall, 0);
    EXPECT_EQ(TException::LogMode, 2);
}

TEST_F(TExceptionTest, OnTheFlyTextFillsOnlyTheFirstTwoPlaceholders) {
    TException::LogMode = 0;
    const TException error("Illegal value for int attribute: $1", TString("12x"));
    EXPECT_EQ(error.GetMessageUtf8(), "Illegal value for int attribute: 12x");
    EXPECT_EQ(error.GetKey(), TString("OnTheFlyText"));
    // $1 gets an empty string, $2 gets b and $3 has no argument, so both the first and the third
    // vanish from the text.
    EXPECT_EQ(TException("[$1|$2|$3]", TString(), TString("b")).GetMessageUtf8(), "[|b|]");
    EXPECT_EQ(TException(TString(u"caf\u00e9 $1"), TString(u"\u20ac")).GetMessageUtf8(), "caf\u00e9 \u20ac");
}

TEST_F(TExceptionTest, LogModes) {
    TException::LogMode = 1;
    { const TException error("Disk $1", TString("full")); }
    { const TException error(TText(TString("Gone"), "AFile", "sErrorRead")); }
    ASSERT_EQ(Logged().size(), 2u);
    EXPECT_EQ(Logged()[0].message, "Disk full");
    // The filter key is file name, two colons and text key. Text made on the fly has no file, so
    // its key begins with the colons.
    EXPECT_EQ(Logged()[0].filterKey, "::OnTheFlyText");
    EXPECT_EQ(Logged()[0].modeDuringCall, 0);
    EXPECT_EQ(Logged()[1].filterKey, "AFile::sErrorRead");
    EXPECT_EQ(TException::LogMode, 1);

    Logged().clear();
    for (const std::int32_t mode : {0, 3, -1}) {
        TException::LogMode = mode;
        const TException error("quiet");
        EXPECT_EQ(TException::LogMode, mode);
    }
    EXPECT_TRUE(Logged().empty());
}

TEST_F(TExceptionTest, AnExceptionMadeWhileLoggingDoesNotLogAgain) {
    TException::LogMode = 2;
    // The returned hooks can be dropped: mSavedHooks still holds those from before SetUp, and
    // TearDown restores them.
    SInstallExceptionLogHooks({[](const TString &message) {
                                   Logged().push_back({message.ToStdString(), "", TException::LogMode});
                                   // LogMode is 0 during the call, so this constructor does not
                                   // enter the hook again. Otherwise the two would call each other
                                   // without end.
                                   const TException nested("nested");
                               },
                               nullptr});
    const TException error("outer");
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].message, "outer");
    EXPECT_EQ(TException::LogMode, 2);
}

TEST_F(TExceptionTest, ModeIsRestoredWhenTheLogThrows) {
    TException::LogMode = 1;
    SInstallExceptionLogHooks({nullptr, [](const TString &, const TString &) { throw 7; }});
    // The hook throws from within the constructor, so the caller receives the int and no
    // TException ever exists. The mode must be put back on this path too.
    EXPECT_THROW(TException("boom"), int);
    EXPECT_EQ(TException::LogMode, 1);
}

TEST_F(TExceptionTest, CountsExistingExceptionsAcrossCopiesAndThrows) {
    TException::LogMode = 0;
    // The checks are relative to this value, so exceptions that already exist elsewhere do not
    // matter.
    const std::int32_t before = TException::ExistingCount;
    {
        const TException error("counted");
        EXPECT_EQ(TException::ExistingCount, before + 1);
        {
            const TException copy(error);
            EXPECT_EQ(TException::ExistingCount, before + 2);
        }
        EXPECT_EQ(TException::ExistingCount, before + 1);
    }
    try {
        throw TException("thrown");
    } catch (const TBaseException &caught) {
        // Only a lower bound is checked, as the number of objects alive while a throw is handled
        // is left to the implementation. After the handler the count must be exact again.
        EXPECT_GT(TException::ExistingCount, before);
        EXPECT_EQ(caught.GetMessageUtf8(), "thrown");
    }
    EXPECT_EQ(TException::ExistingCount, before);
}

TEST_F(TExceptionTest, DefaultMadeExceptionIsSilentAndEmpty) {
    TException::LogMode = 2;
    const TException error;
    EXPECT_TRUE(error.IsMadeWithoutText());
    EXPECT_EQ(error.GetKey(), TString());
    EXPECT_EQ(error.GetMessageUtf8(), "");
    EXPECT_TRUE(Logged().empty());
}
