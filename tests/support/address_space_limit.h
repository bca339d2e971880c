#pragma once
// Test helper shared by the layers' tests: runs a piece of a test in a child process whose address
// space may grow by only a fixed amount beyond what the process holds already, so that a reader that
// asks for far more memory than its input holds fails there (the framework's out-of-memory stop, or
// a crash) instead of taking the machine's memory, and the test sees how the child ended. Under
// AddressSanitizer and ThreadSanitizer, which reserve terabytes of address space for their shadow
// memory, no limit is set and only the child's outcome counts.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

namespace zorvant::testing {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAddressSpaceLimited = false;
#else
inline constexpr bool kAddressSpaceLimited = true;
#endif

// What the piece may take beyond the process's address space when it starts.
inline constexpr std::size_t kAddressSpaceAllowance = std::size_t(256) << 20;

// The text the piece answered, passed through a pipe; "threw" and the exception's text for an
// exception that left the piece; "crashed with signal N" or "exited with N" when the child ended
// before it answered.
inline std::string RunWithLimitedAddressSpace(const std::function<std::string()> &piece,
                                              std::size_t allowance = kAddressSpaceAllowance) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (kAddressSpaceLimited) {
            std::size_t pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlimit limit{pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + allowance, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // The child never returns into the test framework, whatever the piece does.
        std::string answer;
        try {
            answer = piece();
        } catch (const std::exception &error) {
            answer = std::string("threw ") + error.what();
        } catch (...) {
            answer = "threw";
        }
        const ssize_t written = ::write(pipeEnds[1], answer.data(), answer.size());
        ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "crashed with signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "exited with " + std::to_string(WEXITSTATUS(status));
    return answer;
}

} // namespace zorvant::testing
