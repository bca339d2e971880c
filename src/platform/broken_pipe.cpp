/*
 * Sets and queries the process-wide handling of SIGPIPE; a null new action makes sigaction report
 * the current one without changing it.
 */
#include "platform/broken_pipe.h"

#include <csignal>

namespace zorvant::platform {

void ignore_broken_pipe_signal() noexcept {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

bool broken_pipe_signal_ignored() noexcept {
    struct sigaction current {};
    return sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace zorvant::platform
