#include "platform/posix_lock_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using zorvant::platform::posix_lock_probe;

namespace {

// SQLite's shared lock on a library in write-ahead-log mode, taken as it takes it: a read lock on 510
// bytes at 1 GiB + 2, through the descriptor its connection holds.
bool lockShared(int descriptor, short type = F_RDLCK) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000002;
    lock.l_len = 510;
    return ::fcntl(descriptor, F_SETLK, &lock) == 0;
}

// Whether this process holds the shared lock: a child of it, to which the lock is another process's,
// asks for a write lock on those bytes.
bool sharedLockHeld(const std::string &path) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int descriptor = ::open(path.c_str(), O_RDWR);
        flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000002;
        lock.l_len = 510;
        ::_exit(::fcntl(descriptor, F_GETLK, &lock) == 0 && lock.l_type == F_RDLCK ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child that holds a lock of its own on the file while the check runs: another process reading the
// library as the host does, or another scanner's probe.
void whileAnotherProcessLocks(const std::string &path, const std::function<bool(int)> &lock,
                              const std::function<void()> &check) {
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(done[1]);
        const int descriptor = ::open(path.c_str(), O_RDWR);
        const char locked = lock(descriptor) ? 'y' : 'n';
        [[maybe_unused]] ssize_t io = ::write(ready[1], &locked, 1);
        char ignored;
        io = ::read(done[0], &ignored, 1);
        ::_exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y');
    check();
    ::close(done[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int end : {ready[0], ready[1], done[0]})
        ::close(end);
}

// A new file, removed at the end; descriptor is the first descriptor of it, open for reading and writing.
struct ScratchFile {
    std::string path;
    int descriptor = -1;

    ScratchFile() {
        char name[] = "/tmp/zrv-lock-probe-XXXXXX";
        descriptor = ::mkostemp(name, O_CLOEXEC);
        EXPECT_GE(descriptor, 0);
        path = name;
    }
    ~ScratchFile() {
        ::close(descriptor);
        ::unlink(path.c_str());
    }
};

// The file locked as SQLite locks it, and watched.
struct Watched : ScratchFile {
    posix_lock_probe probe;

    Watched() {
        EXPECT_TRUE(lockShared(descriptor));
        EXPECT_TRUE(probe.watch(descriptor));
    }
};

} // namespace

// Every way that the process's own code drops its locks on the file without touching the descriptor
// that took them: the probe sees each, and the lock it stands for is gone with it.
TEST(PosixLockProbe, SeesEveryCloseOfTheFileThatDropsTheProcesssLocks) {
    const std::pair<const char *, std::function<void(Watched &)>> drops[] = {
        {"a descriptor opened by path and closed",
         [](Watched &w) { ::close(::open(w.path.c_str(), O_RDONLY | O_CLOEXEC)); }},
        {"a stream opened by path and closed", [](Watched &w) { std::fclose(std::fopen(w.path.c_str(), "rb")); }},
        {"another file put onto the locking descriptor",
         [](Watched &w) {
             const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
             ::dup2(other, w.descriptor);
             ::close(other);
         }},
        {"the probe's descriptor closed", [](Watched &w) { ::close(w.probe.descriptor()); }},
        {"the whole file unlocked",
         [](Watched &w) {
             flock unlock{};
             unlock.l_type = F_UNLCK;
             unlock.l_whence = SEEK_SET;
             const int other = ::open(w.path.c_str(), O_RDONLY | O_CLOEXEC);
             ::fcntl(other, F_SETLK, &unlock);
             ::close(other);
         }},
    };
    for (const auto &[what, drop] : drops) {
        SCOPED_TRACE(what);
        Watched watched;
        ASSERT_TRUE(watched.probe.still_held());
        drop(watched);
        EXPECT_FALSE(sharedLockHeld(watched.path));
        EXPECT_FALSE(watched.probe.still_held());
    }
}

// What leaves the process's locks where they are leaves the probe's too: the locking code's own lock
// changes on its bytes, another process's read lock on the same bytes, another process's probe.
TEST(PosixLockProbe, HoldsWhileTheProcesssLocksAreThere) {
    {
        Watched watched;
        EXPECT_TRUE(lockShared(watched.descriptor, F_WRLCK));
        EXPECT_TRUE(lockShared(watched.descriptor, F_RDLCK));
        EXPECT_TRUE(watched.probe.still_held());
        EXPECT_TRUE(sharedLockHeld(watched.path));
    }
    {
        Watched watched;
        whileAnotherProcessLocks(
            watched.path, [](int descriptor) { return lockShared(descriptor); },
            [&] { EXPECT_TRUE(watched.probe.still_held()); });
        whileAnotherProcessLocks(
            watched.path,
            [](int descriptor) {
                posix_lock_probe probe;
                return probe.watch(descriptor) && probe.still_held();
            },
            [&] { EXPECT_TRUE(watched.probe.still_held()); });
        EXPECT_TRUE(watched.probe.still_held());
    }
}

TEST(PosixLockProbe, WatchesOneWritableFileOnce) {
    const ScratchFile file;
    const int writable = file.descriptor;
    const int readOnly = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);

    posix_lock_probe refused;
    EXPECT_FALSE(refused.watch(readOnly));
    EXPECT_FALSE(refused.watching());
    EXPECT_TRUE(refused.still_held());

    posix_lock_probe probe;
    EXPECT_TRUE(probe.watch(writable));
    EXPECT_FALSE(probe.watch(writable));
    probe.stop();
    ::close(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(probe.still_held());
    ::close(readOnly);
}
