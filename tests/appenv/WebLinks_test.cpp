/*
 * Builds web page addresses from the host, the page name, the language, the version and the
 * installation identity, and checks the table of named links made from them. The fixture puts an
 * option set of its own in front, so parsed options can replace the built-in host without touching
 * the sets behind it. Options and identity have to be set before an address is built.
 */
#include "appenv/WebLinks.h"

#include "appenv/DebugOptions.h"
#include "appenv/TApplicationInfo.h"
#include "appenv_test_support.h"
#include "shared/base/GlobalStringMap.h"
#include "shared/base/SFormat.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "streams/LanguageTexts.h"

namespace {

std::string utf8(const TString &text) { return std::string(text.ToUtf8().View()); }

// Options of the test's own in a front set, removed again afterwards.
class WebLinkOptions : public ::testing::Test {
protected:
    void SetUp() override {
        mWasLoaded = SDebugOptions().mLoaded;
        SDebugOptions().mSets.emplace_front();
        // Marked as loaded, so the options count as complete with the test's own set in front.
        SDebugOptions().mLoaded = true;
        SSetApplicationInfo(TApplicationInfo("VudivaVadezaz", "1.0"));
    }
    void TearDown() override {
        SDebugOptions().mSets.pop_front();
        SDebugOptions().mLoaded = mWasLoaded;
        // The identity is process-wide as well; clearing it keeps one test's product id out of the
        // next test's addresses.
        SSetInstallationIdentity(TString(), TString());
    }
    std::string parameters(const std::string &page) {
        // The language has its blanks escaped, but the page name is inserted unchanged, as the
        // code under test does.
        return "?Page=" + page + "&Language=" + utf8(SUrlEncodeSpaces(SCurrentLanguage())) + "&Version=12.0.10";
    }

private:
    bool mWasLoaded = false;
};

} // namespace

TEST_F(WebLinkOptions, PageUrlsOnTheOptionsHost) {
    LOptionsHelper::ParseOptionText("-_WebHostUrl=https://example.invalid/base/");
    SSetInstallationIdentity(TString(u"base id"), TString(u"Suite"));
    EXPECT_EQ(utf8(SBuildPageUrl("usage_data_learn_more")), "https://example.invalid/base/software" +
                                                                parameters("usage_data_learn_more") +
                                                                "&BaseProductId=base%20id&InstallationVariant=Suite");
    EXPECT_TRUE(
        utf8(SLinkUrl("movie_creating_beats")).ends_with("&InstallationVariant=Suite&name=movie_creating_beats"));
    // A page name is copied as it stands; blanks in a path segment are escaped once.
    EXPECT_TRUE(utf8(SBuildPageUrl("two words")).find("?Page=two words&") != std::string::npos);
    EXPECT_EQ(utf8(SPageUrl("learn vorp", false)), "https://example.invalid/base/learn%20vorp");

    // The option works even with the value 0: software becomes preview_software. The host parsed
    // earlier still applies, so a second parse adds to the options.
    LOptionsHelper::ParseOptionText("-_SoftwarePreview=0");
    EXPECT_TRUE(utf8(SBuildPageUrl("x")).starts_with("https://example.invalid/base/preview_software?Page=x&"));
}

TEST_F(WebLinkOptions, BuiltInHostAndTheLinkTable) {
    EXPECT_EQ(utf8(SWebHostUrl().ToString()), "https://www.zorvant.com/");
    // Fills the global string map; the entries read below come from this call.
    SInitWebLinks();
    EXPECT_EQ(utf8(SGlobalStringMapEntry(TString(u"VorpLearnMoreUrl"))), "https://www.zorvant.com/learn-vorp");
    // Without an identity both of its parameters stay in the address, with nothing after the
    // equals sign.
    EXPECT_EQ(utf8(SGlobalStringMapEntry(TString(u"UsageDataLearnMoreUrl"))),
              "https://www.zorvant.com/software" + parameters("usage_data_learn_more") +
                  "&BaseProductId=&InstallationVariant=");
    EXPECT_TRUE(utf8(SGlobalStringMapEntry(TString(u"HelpUsImprove"))).ends_with("&name=HelpUsImprove"));
}

TEST_F(WebLinkOptions, AHostThatIsNoUrlThrows) {
    LOptionsHelper::ParseOptionText("-_WebHostUrl=not-a-url");
    EXPECT_THROW(SWebHostUrl(), TException);
    // Filling the table needs the host, so a bad host option stops it with the same exception
    // type.
    EXPECT_THROW(SInitWebLinks(), TException);
}
