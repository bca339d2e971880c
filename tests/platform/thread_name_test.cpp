/*
 * Checks that a kernel thread name is cut to fifteen bytes without leaving half a UTF-8 character,
 * and that a thread reads back the cut form.
 */
#include "platform/thread_name.h"

#include <gtest/gtest.h>

#include <thread>

using zorvant::platform::kernel_thread_name;

TEST(ThreadName, KernelNameKeepsFifteenBytesWithoutSplittingCharacters) {
    EXPECT_EQ(kernel_thread_name("IPC Channel Reader"), "IPC Channel Rea");
    EXPECT_EQ(kernel_thread_name("MainThread"), "MainThread");
    // A two-byte character that would end at byte 16 is dropped whole.
    EXPECT_EQ(kernel_thread_name("abcdefghijklm\xc3\xa4x"), "abcdefghijklm\xc3\xa4");
    // Fourteen letters plus two bytes make sixteen, one too many.
    EXPECT_EQ(kernel_thread_name("abcdefghijklmn\xc3\xa4"), "abcdefghijklmn");
}

TEST(ThreadName, SetNameIsWhatTheThreadReadsBack) {
    std::string seen;
    std::thread thread([&] {
        EXPECT_TRUE(zorvant::platform::set_current_thread_name("IPC Channel Reader"));
        seen = zorvant::platform::current_thread_name();
    });
    // Joining first makes the read of seen free of a race.
    thread.join();
    EXPECT_EQ(seen, "IPC Channel Rea");
}
