#include "platform/proc_text.h"

#include "platform/descriptors_naming.h"
#include "support/in_child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorvant::platform;

namespace {

constexpr const char *kStatus = "Name:\tscanner\nUmask:\t0022\nSigIgnore:\t1\nSigIgn:\t0000000000001000\n"
                                "Uid:\t1000\t1000\t1000\t1000\n";

} // namespace

// A field is found by its whole name at a line's start, its value after the blanks; a name that only
// begins another one, or that is missing, gives null.
TEST(ProcText, AFieldIsFoundByItsWholeName) {
    const struct {
        const char *mName;
        const char *mValue; // null: not found
    } cases[] = {{"Name", "scanner\n"},
                 {"Umask", "0022\n"},
                 {"SigIgn", "0000000000001000\n"},
                 {"Sig", nullptr},
                 {"Gid", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mName);
        const char *value = proc_field(kStatus, c.mName);
        if (c.mValue == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(std::string(value).substr(0, std::string(c.mValue).size()), c.mValue);
        }
    }
}

// Numbers in the bases the kernel writes them in; none without a digit, none that overflow, and the
// text moves past the number and its blanks, so that the next one is read from there.
TEST(ProcText, NumbersAreReadInTheirBaseAndBounded) {
    const struct {
        const char *mText;
        unsigned mBase;
        bool mRead;
        std::uint64_t mValue;
    } cases[] = {{"0022", 8, true, 18},
                 {"0000000000001000", 16, true, 4096},
                 {"ffffffffffffffff", 16, true, UINT64_MAX},
                 {"18446744073709551616", 10, false, 0},
                 {"8", 8, false, 0},
                 {"x", 10, false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mText);
        const char *text = c.mText;
        std::uint64_t value = 7;
        EXPECT_EQ(parse_proc_number(text, c.mBase, value), c.mRead);
        if (c.mRead) {
            EXPECT_EQ(value, c.mValue);
        }
    }
    const char *ids = "1000\t1001 1002\n";
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    ASSERT_TRUE(parse_proc_number(ids, 10, first));
    ASSERT_TRUE(parse_proc_number(ids, 10, second));
    EXPECT_EQ(first, 1000u);
    EXPECT_EQ(second, 1001u);
}

// A copy of the text put in place of the kept descriptor with dup2, or the descriptor closed, is not read:
// the file is opened anew and the text read is the kernel's. A forked copy of the process holds none of it.
TEST(KeptProcFile, ReadsTheKernelsTextAndNoOtherFilePutInItsPlace) {
    zorvant::testing::InChild([] {
        kept_proc_file limits("/proc/self/limits");
        int descriptor = -1;
        ASSERT_EQ(descriptors_naming("/proc/self/limits", &descriptor, 1), 1);
        char text[8192];
        bool reopened = false;
        ASSERT_GT(limits.read(text, sizeof text, reopened), 0u);
        EXPECT_FALSE(reopened);

        char name[] = "/tmp/zrv-kept-proc-file-XXXXXX";
        const int copy = ::mkstemp(name);
        ASSERT_GE(copy, 0);
        ::unlink(name);
        const char stale[] = "Limit                     Soft Limit           Hard Limit           Units\nstale\n";
        ASSERT_EQ(::write(copy, stale, sizeof stale - 1), static_cast<ssize_t>(sizeof stale - 1));
        ASSERT_EQ(::dup2(copy, descriptor), descriptor);
        ASSERT_GT(limits.read(text, sizeof text, reopened), 0u);
        EXPECT_TRUE(reopened);
        EXPECT_NE(std::strstr(text, "Max open files"), nullptr) << text;
        // The file put there stays what it is: not the reader's to close.
        EXPECT_NE(::fcntl(descriptor, F_GETFD), -1);

        reopened = false;
        ASSERT_GT(limits.read(text, sizeof text, reopened), 0u);
        EXPECT_FALSE(reopened);
        int now = -1;
        ASSERT_EQ(descriptors_naming("/proc/self/limits", &now, 1), 1);
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(::fcntl(now, F_GETFD) == -1 && errno == EBADF ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    });
}
