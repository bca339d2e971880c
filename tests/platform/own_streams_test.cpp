#include "platform/own_streams.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zorvant::platform;

namespace {

std::string contentOf(const std::string &path) {
    std::string content;
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            content.append(buffer, got);
        std::fclose(file);
    }
    return content;
}

// A fully buffered stream of the program's own on a new file, removed at the end.
struct OwnStream {
    std::string path;
    std::FILE *stream = nullptr;
    char buffer[4096];

    OwnStream() {
        char name[] = "/tmp/zrv-own-stream-XXXXXX";
        const int descriptor = ::mkostemp(name, O_CLOEXEC);
        path = name;
        stream = ::fdopen(descriptor, "w");
        std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
        EXPECT_TRUE(note_own_stream(stream));
    }
    ~OwnStream() {
        forget_own_stream(stream);
        std::fclose(stream);
        ::unlink(path.c_str());
    }
};

} // namespace

// A stream of someone else's whose lock a thread holds (as fgets does while it waits for a helper's
// answer) is not waited for; the program's own are flushed.
TEST(OwnStreams, FlushWritesTheOwnStreamsAndWaitsForNoOtherStream) {
    const OwnStream own;
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::FILE *foreign = ::fdopen(ends[0], "r");
    std::atomic<bool> locked{false}, release{false};
    std::thread holder([&] {
        ::flockfile(foreign);
        locked = true;
        zorvant::testing::WaitUntil([&] { return release.load(); });
        ::funlockfile(foreign);
    });
    ASSERT_TRUE(zorvant::testing::WaitUntil([&] { return locked.load(); }));

    std::fputs("a line of the program's\n", own.stream);
    EXPECT_EQ(contentOf(own.path), "");
    flush_own_streams();
    EXPECT_EQ(contentOf(own.path), "a line of the program's\n");

    release = true;
    holder.join();
    std::fclose(foreign);
    ::close(ends[1]);
}

// A copy forked while an own stream holds a line, which puts a file of its own at the stream's
// descriptor and ends through exit (which flushes every stream): the line reaches neither file from
// the copy, and the program writes it once.
TEST(OwnStreams, AForkedCopyWritesNothingTheOwnStreamsHeld) {
    const OwnStream own;
    const std::string copysFile = own.path + ".copy";
    std::fputs("a line of the program's\n", own.stream);
    const pid_t copy = ::fork();
    if (copy == 0) {
        const int descriptor = ::open(copysFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(descriptor, ::fileno(own.stream));
        std::fputs("the copy's own\n", own.stream);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contentOf(copysFile), "the copy's own\n");
    EXPECT_EQ(contentOf(own.path), "");
    std::fflush(own.stream);
    EXPECT_EQ(contentOf(own.path), "a line of the program's\n");
    ::unlink(copysFile.c_str());
}

TEST(OwnStreams, TellWhichDescriptorsTheyWriteThrough) {
    EXPECT_TRUE(own_stream_writes_to(1));
    EXPECT_TRUE(own_stream_writes_to(2));
    int descriptor = -1;
    {
        const OwnStream own;
        descriptor = ::fileno(own.stream);
        EXPECT_TRUE(own_stream_writes_to(descriptor));
    }
    EXPECT_FALSE(own_stream_writes_to(descriptor));
}
