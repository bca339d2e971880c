#include "platform/own_descriptors.h"

#include "support/in_child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorvant::platform;
using zorvant::testing::InChild;

namespace {

// A new file of its own, opened for reading and writing; removed at once, it lives as long as the
// descriptor.
int openScratchFile() {
    char name[] = "/tmp/zrv-own-descriptors-XXXXXX";
    const int descriptor = ::mkstemp(name);
    EXPECT_GE(descriptor, 0);
    ::unlink(name);
    return descriptor;
}

bool namesDevNull(int descriptor) {
    struct stat info {
    }, null{};
    return ::fstat(descriptor, &info) == 0 && ::stat("/dev/null", &null) == 0 && info.st_dev == null.st_dev &&
           info.st_ino == null.st_ino;
}

bool sameFile(int a, int b) {
    struct stat first {
    }, second{};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int openDescriptorsFrom3() {
    int open = 0;
    for (int descriptor = 3; descriptor < 4096; ++descriptor) {
        open += ::fcntl(descriptor, F_GETFD) != -1 ? 1 : 0;
    }
    return open;
}

std::string contentOf(int descriptor) {
    std::string text(256, '\0');
    const ssize_t size = ::pread(descriptor, text.data(), text.size(), 0);
    text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return text;
}

} // namespace

// What plug-in code does to a noted descriptor: close it, or put a file of its own in its place with
// dup2. Each is reported, and the descriptor names /dev/null afterwards, so that the program writes
// nothing more into the plug-in's file; an untouched one is not reported.
TEST(OwnDescriptors, AClosedOrReplacedDescriptorIsReportedAndPutOutOfUse) {
    struct Case {
        const char *name;
        bool replace;
    };
    for (const Case &change : {Case{"closed", false}, Case{"replaced", true}}) {
        SCOPED_TRACE(change.name);
        InChild([&] {
            const int untouched = openScratchFile();
            const int own = openScratchFile();
            ASSERT_TRUE(note_own_descriptor(untouched));
            ASSERT_TRUE(note_own_descriptor(own));
            EXPECT_EQ(changed_own_descriptor(), -1);

            const int plugins = openScratchFile();
            if (change.replace) {
                ASSERT_EQ(::dup2(plugins, own), own);
            } else {
                ::close(own);
            }
            EXPECT_EQ(changed_own_descriptor(), own);
            EXPECT_TRUE(namesDevNull(own));
            ASSERT_EQ(::write(own, "scanner", 7), 7);
            EXPECT_EQ(contentOf(plugins), "");
            EXPECT_FALSE(namesDevNull(untouched));
            // It stays changed: the file it named cannot be had back.
            EXPECT_EQ(changed_own_descriptor(), own);
            forget_own_descriptor(own);
            EXPECT_EQ(changed_own_descriptor(), -1);
        });
    }
}

// Standard output closed, or another file put in its place, is put back from the kept copy, and the
// program's lines go where they went before; nothing is reported.
TEST(OwnDescriptors, StandardOutputIsPutBackFromItsCopy) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "closed");
        InChild([&] {
            const int console = openScratchFile();
            ASSERT_EQ(::dup2(console, 1), 1);
            ASSERT_TRUE(note_own_descriptor(1));
            const int plugins = openScratchFile();
            if (replace) {
                ASSERT_EQ(::dup2(plugins, 1), 1);
            } else {
                ::close(1);
            }
            EXPECT_EQ(changed_own_descriptor(), -1);
            EXPECT_TRUE(sameFile(1, console));
            ASSERT_EQ(::write(1, "line\n", 5), 5);
            EXPECT_EQ(contentOf(console), "line\n");
            EXPECT_EQ(contentOf(plugins), "");
            // Standard output itself stays inherited by the programs a child runs.
            EXPECT_EQ(::fcntl(1, F_GETFD) & FD_CLOEXEC, 0);
        });
    }
}

// A plug-in that closes every descriptor from 3 up takes the kept copy with it, which goes unseen while
// standard output stays sound (the copy is looked at only when it is needed). A later change of
// standard output then cannot be put back: it is reported and names /dev/null.
TEST(OwnDescriptors, AChangeOfStandardOutputAfterItsCopyWasClosedIsReported) {
    InChild([] {
        const int console = openScratchFile();
        ASSERT_EQ(::dup2(console, 1), 1);
        ASSERT_TRUE(note_own_descriptor(1));
        for (int descriptor = 3; descriptor < 4096; ++descriptor) {
            if (descriptor != console) {
                ::close(descriptor);
            }
        }
        EXPECT_EQ(changed_own_descriptor(), -1);
        EXPECT_TRUE(sameFile(1, console));
        const int plugins = openScratchFile();
        ASSERT_EQ(::dup2(plugins, 1), 1);
        EXPECT_EQ(changed_own_descriptor(), 1);
        EXPECT_TRUE(namesDevNull(1));
    });
}

// Noted descriptors above standard error are made close-on-exec: a program that plug-in code runs gets
// none of them. In a forked child they are closed before the child's code goes on, so that it cannot
// write them; standard output and error stay the child's own.
TEST(OwnDescriptors, AForkedChildHasNoneOfTheProgramsDescriptorsButItsStandardStreams) {
    InChild([] {
        const int own = openScratchFile();
        ASSERT_EQ(::fcntl(own, F_GETFD) & FD_CLOEXEC, 0);
        ASSERT_TRUE(note_own_descriptor(own));
        ASSERT_TRUE(note_own_descriptor(1));
        EXPECT_NE(::fcntl(own, F_GETFD) & FD_CLOEXEC, 0);
        close_own_descriptors_in_forked_children();
        close_own_descriptors_in_forked_children();

        const int before = openDescriptorsFrom3();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool ownClosed = ::fcntl(own, F_GETFD) == -1 && errno == EBADF;
            const bool standardOpen = ::fcntl(1, F_GETFD) != -1 && ::fcntl(2, F_GETFD) != -1;
            // The copy kept of standard output is gone too.
            const bool copyClosed = openDescriptorsFrom3() == before - 2;
            ::_exit(!ownClosed ? 2 : !standardOpen ? 3 : !copyClosed ? 4 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The parent keeps them.
        EXPECT_EQ(changed_own_descriptor(), -1);
    });
}
