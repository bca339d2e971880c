#pragma once
// Child processes started from an argument vector through posix_spawn, never through a shell, so that
// no argument can be read as shell syntax or split into further arguments.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zorvant::platform {

// Starts the program (searched in PATH when it has no slash) with the arguments after its name. 0 and
// the child's id on success, else the errno value.
int spawn_process(const std::string &program, const std::vector<std::string> &arguments, pid_t &child);
// The same for a child nobody watches: a detached thread reaps it when it ends.
int spawn_detached(const std::string &program, const std::vector<std::string> &arguments);

enum class child_state { running, exited, unknown };
// Without waiting; an exited child is reaped and its exit code stored. unknown sets error to errno.
child_state poll_child(pid_t child, int &exitCode, int &error);
// Kills the child (SIGKILL, as TerminateProcess does) and reaps it; 0 or the errno value.
int kill_child(pid_t child);
// 0 or the errno value.
int set_process_nice(pid_t process, int nice);

} // namespace zorvant::platform
