#pragma once
// Test helper: the id of a process that has ended, as a killed run leaves it in the names of its files.

#include <cstdint>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvant::testing {

inline std::uint32_t DeadProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return static_cast<std::uint32_t>(child);
}

} // namespace zorvant::testing
