/*
 * Starts programs with posix_spawnp and polls, kills or renices processes by pid. A started child
 * has to be reaped once: spawn_detached does it on a thread of its own, while a caller of
 * spawn_process does it through poll_child or kill_child. After that the system may give the pid
 * to another process, so it must not be used again.
 */
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace zorvant::platform {

int spawn_process(const std::string &program, const std::vector<std::string> &arguments, pid_t &child) {
    std::vector<char *> argv;
    // Two more places than arguments: the program name in front and the null pointer that ends the
    // list.
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    child = 0;
    // An ignored signal stays ignored across exec: the child gets SIGPIPE's default action back, which
    // the scanner ignores (broken_pipe.h) and the programs it starts expect.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // Returns the error number itself and does not report through errno; a program name without a
    // slash is searched for in PATH.
    const int error = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error;
}

int spawn_detached(const std::string &program, const std::vector<std::string> &arguments) {
    pid_t child = 0;
    const int error = spawn_process(program, arguments, child);
    if (error == 0)
        std::thread([child] {
            // The wait keeps the finished child from staying behind as a zombie; a signal that
            // interrupts it only restarts it.
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    return error;
}

child_state poll_child(pid_t child, int &exitCode, int &error) {
    int status = 0;
    pid_t result;
    do
        result = waitpid(child, &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0)
        return child_state::running;
    if (result < 0) {
        error = errno;
        return child_state::unknown;
    }
    // Follows the shell's convention: exit code 3 gives 3, and death by SIGKILL (9) gives 137.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return child_state::exited;
}

int kill_child(pid_t child) {
    if (kill(child, SIGKILL) != 0)
        return errno;
    int status = 0;
    // Blocks until the killed child is gone and reaps it, so poll_child must not follow a
    // successful call.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

int set_process_nice(pid_t process, int nice) { return setpriority(PRIO_PROCESS, process, nice) == 0 ? 0 : errno; }

} // namespace zorvant::platform
