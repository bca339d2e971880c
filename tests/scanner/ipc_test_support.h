#pragma once
// Helpers of the host-link tests: a capture of the log lines (both threads may write), a fresh
// socket folder per test, and child processes that play the host (nanocat, or the fake host built
// beside the tests) with their standard output in a file.

#include "diagnostics/log_line.h"
#include "support/log_capture.h"
#include "support/test_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ipctest {

using LogCapture = zorvant::testing::LogCapture;

// A short folder (socket paths are limited to 107 bytes) that is new for each test, inside the
// test program's folder, which is removed when the program ends.
inline std::filesystem::path freshFolder() {
    static int counter = 0;
    auto folder = zorvant::testing::ProgramFolder() / ("ipc-" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

using zorvant::testing::readFile;

inline std::vector<std::string> splitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A child process with its standard output in a file; killed at destruction if still running.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string> &arguments, const std::filesystem::path &output) : mOutput(output) {
        std::vector<char *> argv;
        for (const std::string &argument : arguments)
            argv.push_back(const_cast<char *>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int result = posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0)
            mPid = -1;
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ~ChildProcess() { Kill(); }

    bool Started() const { return mPid > 0; }

    // Waits for the child's end: its exit status, or -1 when it never ended.
    int Wait() {
        const bool ended = zorvant::testing::WaitUntil([this] {
            int status = 0;
            if (mPid > 0 && ::waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            return mPid <= 0;
        });
        return ended ? mStatus : -1;
    }

    void Kill() {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            int status = 0;
            ::waitpid(mPid, &status, 0);
            mPid = -1;
        }
    }

    std::string Output() const { return readFile(mOutput); }

    // Waits until the output holds the text.
    bool WaitForOutput(const std::string &text) const {
        return zorvant::testing::WaitUntil([&] { return Output().find(text) != std::string::npos; });
    }

private:
    pid_t mPid = -1;
    int mStatus = -1;
    std::filesystem::path mOutput;
};

// Threads of a process (this one unless given) whose name, as the kernel keeps it (15 bytes), is the
// given one.
inline int countThreadsNamed(const std::string &name, const std::string &process = "self") {
    int count = 0;
    std::error_code gone;
    for (const auto &task : std::filesystem::directory_iterator("/proc/" + process + "/task", gone)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        std::getline(comm, line);
        count += line == name ? 1 : 0;
    }
    return count;
}

// The number of the system call that a thread of a process waits in, as /proc tells it; -1 while the
// thread runs, and once it is gone.
inline long systemCallOf(pid_t process, pid_t thread) {
    std::ifstream file("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/syscall");
    long call = -1;
    return file >> call ? call : -1;
}

// Whether the thread waits in poll(), as nanomsg's blocking calls do.
inline bool waitsInPoll(pid_t process, pid_t thread) {
    const long call = systemCallOf(process, thread);
#if defined(SYS_poll)
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

// Whether the thread sleeps for a time (nanosleep and the like).
inline bool waitsInSleep(pid_t process, pid_t thread) {
    const long call = systemCallOf(process, thread);
    return call == SYS_clock_nanosleep || call == SYS_nanosleep;
}

// Whether the process has ended (a child not yet waited for stays as a zombie).
inline bool hasEnded(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(file, line))
        return true;
    const std::size_t end = line.rfind(')');
    return end == std::string::npos || line.compare(end, 3, ") Z") == 0 || line.compare(end, 3, ") X") == 0;
}

// The scanner waits for its host: its reader thread runs and its main thread blocks in the first sync
// request, which nanomsg's send does in poll() until a host has bound the address.
inline bool waitsForItsHost(pid_t scanner) {
    return countThreadsNamed("IPC Channel Rea", std::to_string(scanner)) == 1 && waitsInPoll(scanner, scanner);
}

// A thread names itself once it runs: waits for the count.
inline bool waitForThreadsNamed(const std::string &name, int count) {
    return zorvant::testing::WaitUntil([&] { return countThreadsNamed(name) == count; });
}

inline std::string fakeHostPath() { return std::string(ZRV_TEST_BINARY_DIR) + "/tests/scanner_fake_host"; }

// Waits until the path exists (a host has bound its socket).
inline bool waitForPath(const std::filesystem::path &path) {
    return zorvant::testing::WaitUntil([&] { return std::filesystem::exists(path); });
}

} // namespace ipctest
