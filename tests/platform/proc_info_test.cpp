/*
 * Checks the locale lookup against environment variables set in the test's own process, and the
 * process and machine readings by how they relate to each other or to zero, with no fixed sizes
 * expected.
 */
#include "platform/proc_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

TEST(ProcInfo, PreferredLanguageComesFromTheLocaleVariables) {
    struct Case {
        const char *language;
        const char *lang;
        const char *expected;
    };
    // In the first row LANGUAGE wins over LANG and its first entry counts, so de_DE:en_US gives
    // de-DE.
    const Case cases[] = {
        {"de_DE:en_US", "en_US.UTF-8", "de-DE"},
        {nullptr, "fr_CA.UTF-8@euro", "fr-CA"},
        {nullptr, "C", ""},
        {nullptr, "POSIX", ""},
    };
    for (const Case &c : cases) {
        // Both outrank LANG in the POSIX locale order, so a value inherited from the shell could
        // hide the case's own.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        c.language != nullptr ? setenv("LANGUAGE", c.language, 1) : unsetenv("LANGUAGE");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(zorvant::platform::preferred_ui_language(), c.expected) << c.lang;
    }
    unsetenv("LANGUAGE");
}

TEST(ProcInfo, ProcessFactsAreRead) {
    EXPECT_EQ(zorvant::platform::current_process_id(), static_cast<std::uint32_t>(getpid()));
    zorvant::platform::process_memory memory;
    ASSERT_TRUE(zorvant::platform::read_process_memory(memory));
    EXPECT_GT(memory.working_set, 0u);
    EXPECT_GE(memory.virtual_bytes, memory.working_set);
    zorvant::platform::memory_status status;
    ASSERT_TRUE(zorvant::platform::read_memory_status(status));
    EXPECT_GT(status.total_physical, 0u);
    EXPECT_GT(status.total_virtual, status.available_virtual);
    EXPECT_FALSE(zorvant::platform::processor_cores().empty());
    EXPECT_GE(zorvant::platform::online_processor_count(), 1u);
}
