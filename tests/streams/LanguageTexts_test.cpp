#include "streams/LanguageTexts.h"

#include "diagnostics/debug_option_lookup.h"
#include "platform/proc_info.h"
#include "shared/base/TText.h"
#include "shared/system/SystemRegistry.h"
#include "stream_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using streams_testing::TempFolder;

std::string gLanguageOption;
std::optional<TDebugOptionValue> LookUp(std::string_view name) {
    if (name != "Language" || gLanguageOption.empty())
        return std::nullopt;
    return TDebugOptionValue{gLanguageOption, {gLanguageOption}};
}

bool gAcceptanceTests = false;
bool IsAcceptanceTestRun() { return gAcceptanceTests; }

TEST(LanguageTexts, UserInterfaceLanguagesMapToTwoLetters) {
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"en-US", "EN"}, {"de-DE", "DE"}, {"de_DE", "DE"},    {"zh-Hans-CN", "ZH"}, {"zh-CN", "ZH"},    {"zh-SG", "ZH"},
        {"zh", "ZH"},    {"ja", "JA"},    {"zh-Hant-TW", ""}, {"zh-TW", ""},        {"zh-Hant-CN", ""}, {"9x", ""},
        {"e", ""},       {"", ""},
    };
    for (const auto &[name, expected] : cases) {
        const auto language = SLanguageFromUILanguageName(name);
        EXPECT_EQ(language ? language->ToStdString() : std::string(), expected) << name;
    }
}

TEST(LanguageTexts, TheLangVariableDecides) {
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        ::unsetenv(name);
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"de_DE.UTF-8", "DE"}, {"zh_TW", "EN"}, {"zh_CN", "ZH"}, {"C", "EN"}};
    for (const auto &[lang, expected] : cases) {
        ::setenv("LANG", lang, 1);
        const auto language = SLanguageFromUILanguageName(zorvant::platform::preferred_ui_language());
        EXPECT_EQ(language ? language->ToStdString() : std::string("EN"), expected) << lang;
    }
}

TEST(LanguageTextsDeathTest, TheCurrentLanguageIsDecidedOnceFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
                ::unsetenv(name);
            ::setenv("LANG", "de_DE.UTF-8", 1);
            const bool first = SCurrentLanguage().ToStdString() == "DE";
            ::setenv("LANG", "fr_FR.UTF-8", 1);
            std::exit(first && SCurrentLanguage().ToStdString() == "DE" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LanguageTexts, SourcesAreAskedInOrder) {
    TempFolder folder;
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        ::unsetenv(name);
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    SInstallDebugOptionLookup(&LookUp);
    SSetIsAcceptanceTestRunQuery(&IsAcceptanceTestRun);

    EXPECT_EQ(SDecideLanguage(folder.root()).ToStdString(), "JA");
    folder.write("Language.cfg", "FRANCAIS");
    EXPECT_EQ(SDecideLanguage(folder.root()).ToStdString(), "FR");
    for (const char *content : {"fr", "F"}) {
        folder.write("Language.cfg", content);
        EXPECT_EQ(SDecideLanguage(folder.root()).ToStdString(), "JA") << content;
    }
    folder.write("Language.cfg", "FR");
    gLanguageOption = "de";
    EXPECT_EQ(SDecideLanguage(folder.root()).ToStdString(), "DE");
    for (const char *ignored : {"d", "deu"}) {
        gLanguageOption = ignored;
        EXPECT_EQ(SDecideLanguage(folder.root()).ToStdString(), "FR") << ignored;
    }
    gAcceptanceTests = true;
    EXPECT_EQ(SDecideLanguage(folder.root()).ToStdString(), "EN");

    gAcceptanceTests = false;
    gLanguageOption.clear();
    SSetIsAcceptanceTestRunQuery(nullptr);
    SInstallDebugOptionLookup(nullptr);
}

TEST(LanguageTexts, TheOverrideWinsUntilTextsAreAssigned) {
    SSetLanguageOverride(TString("IT"));
    EXPECT_EQ(SCurrentLanguage().ToStdString(), "IT");
    const auto &registry = STextRegistry();
    ASSERT_FALSE(registry.empty());
    const TString saved = registry[0]->Text();
    const TString texts[] = {TString("first text")};
    SAssignRegisteredTexts(texts);
    EXPECT_EQ(registry[0]->Text().ToStdString(), "first text");
    EXPECT_NE(SCurrentLanguage().ToStdString(), "IT");
    registry[0]->SetText(saved);
}

TEST(LanguageTexts, FrenchDeIsElidedBeforeVowelsOnly) {
    const std::vector<std::pair<const char16_t *, const char16_t *>> cases = {
        {u"liste de options", u"liste d'options"},
        {u"a de a de Eux", u"a d'a d'Eux"},
        {u"liste de noms", u"liste de noms"},
        {u"liste de 3", u"liste de 3"},
        {u"liste de ", u"liste de "},
        {u"liste de \u00e9t\u00e9", u"liste de \u00e9t\u00e9"},
        {u"de a", u"de a"},
        {u" de", u" de"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_TRUE(SElideFrenchDe(TString(text)) == TString(expected)) << TString(text).ToStdString();
}

TEST(LanguageTexts, ClassTextsKeepTheFirstTextAndFindLines) {
    TPtr<AClassTextData> texts = SNewClassTextData();
    texts->SetClassName(TString("AFile"));
    texts->AddText(TString("sErrorRead"), TString("first"), 1);
    texts->AddText(TString("sErrorRead"), TString("second"), 2);
    ASSERT_EQ(texts->GetTexts().size(), 1u);
    EXPECT_EQ(texts->GetTexts().begin()->second->GetText().ToStdString(), "first");

    TList<AClassTextLineData> classes;
    TPtr<AClassTextLineData> file = SNewClassTextLineData();
    file->SetClassName(TString("AFile"));
    file->AddText(TString("sErrorRead"), TString("ignored"), 12);
    file->AddText(TString("sErrorWrite"), TString("ignored"), 13);
    classes.Append(file.Get());
    EXPECT_EQ(SFindTextLine(classes, TString("AFile"), TString("sErrorWrite")), 13);
    EXPECT_EQ(SFindTextLine(classes, TString("AFile"), TString("sErrorSeek")), -1);
    EXPECT_EQ(SFindTextLine(classes, TString("ADate"), TString("sErrorRead")), -1);
    classes.RemoveAll();
}

} // namespace
