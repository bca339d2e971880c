/*
 * Calls the VST2 host callback as a plug-in would and compares its numeric answers and the text it
 * writes. Some answers come from shared host values, which a test sets before asking and puts back
 * afterwards, so that later tests start from the same state.
 */
#include "scanner/vst2_host_callback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zorvant::vst2;

namespace {

std::intptr_t ask(std::int32_t opcode, void *ptr = nullptr) { return SVst2HostCallback(nullptr, opcode, 0, 0, ptr, 0); }

} // namespace

TEST(Vst2HostCallback, AnswersFromTheHostContext) {
    const auto restoreId = SScopedAssign(SCurrentPluginId(), std::int64_t{0x53684133});
    // 0x120010 is 1179664; the vendor version expected below is that divided by ten without the
    // remainder, 117966.
    const auto restoreVersion = SScopedAssign(SHostVersionCode(), 0x120010);
    const auto restoreLanguage = SScopedAssign(SHostLanguage(), std::string("DE"));
    EXPECT_EQ(ask(audioMasterVersion), 2400);
    EXPECT_EQ(ask(audioMasterCurrentId), 0x53684133);
    EXPECT_EQ(ask(audioMasterGetVendorVersion), 117966);
    EXPECT_EQ(ask(audioMasterGetLanguage), 2);
    EXPECT_EQ(ask(audioMasterIdle), 0);
    EXPECT_EQ(ask(audioMasterGetBlockSize), 0);
    restoreLanguage();
    restoreVersion();
    restoreId();
    EXPECT_EQ(SCurrentPluginId(), 0);
    EXPECT_EQ(SHostVersionCode(), 0);
    EXPECT_EQ(SHostLanguage(), "");
}

TEST(Vst2HostCallback, WritesHostTextsWithTheirTerminator) {
    char buffer[64];
    // The filler shows where writing stops: after 7 letters and the terminator, the ninth byte
    // must still be 'x'.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ask(audioMasterGetVendorString, buffer), 1);
    EXPECT_EQ(std::memcmp(buffer, "Zorvant\0x", 9), 0);
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ask(audioMasterGetProductString, buffer), 1);
    EXPECT_EQ(std::memcmp(buffer, "Oxil\0x", 6), 0);
}

TEST(Vst2HostCallback, AnswersZeroForNullPointersInsteadOfUsingThem) {
    EXPECT_EQ(ask(audioMasterGetVendorString), 0);
    EXPECT_EQ(ask(audioMasterGetProductString), 0);
    EXPECT_EQ(ask(audioMasterCanDo), 0);
}

TEST(Vst2HostCallback, CanDoOnlyTheShellCategory) {
    // The match is exact: another case or a trailing space turns the 10 into 0.
    const struct {
        const char *text;
        std::intptr_t answer;
    } cases[] = {{"shellCategory", 10}, {"ShellCategory", 0}, {"shellCategory ", 0}, {"supportShell", 0}, {"", 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(ask(audioMasterCanDo, const_cast<char *>(c.text)), c.answer) << c.text;
    }
}

TEST(Vst2HostCallback, LanguageNumbersOfTheSixCodesOnly) {
    // 0 means the code has no number. Case and full length count: "EN" gives 1, "ENG" and "E" give
    // 0.
    const struct {
        const char *code;
        std::int32_t number;
    } cases[] = {{"EN", 1}, {"DE", 2}, {"FR", 3}, {"IT", 4},  {"ES", 5}, {"JA", 6},
                 {"en", 0}, {"PT", 0}, {"", 0},   {"ENG", 0}, {"E", 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(SVst2LanguageCode(c.code), c.number) << c.code;
    }
}
