/*
 * Spawns a child program, polls it for its end and kills or reprioritises it through its process
 * id, where 0 stands for no process. SetArguments has to precede Start, which hands over the
 * stored words. The end of the child is noticed only by polling, so the exit code appears after a
 * call of IsRunning or of Terminate, which polls first.
 */
#include "shared/system/TSubProcess.h"

#include "diagnostics/log_line.h"
#include "platform/child_process.h"
#include "shared/system/TThread.h"

#include <cerrno>
#include <string>

using zorvant::logging::kError;
using zorvant::logging::kInfo;
using zorvant::logging::kWarn;
using zorvant::logging::openLine;

void TSubProcess::SetArguments(const std::vector<TString> &arguments) {
    mParameterLine = TString();
    for (const TString &argument : arguments) {
        mParameterLine += u"\"";
        mParameterLine += argument.TrimRight(u"\\");
        mParameterLine += u"\" ";
    }
    // The words go to the program unchanged: the trimming only served the quoting of the line.
    mArguments = arguments;
}

void TSubProcess::Start(bool) {
    std::vector<std::string> arguments;
    arguments.reserve(mArguments.size());
    for (const TString &argument : mArguments)
        arguments.push_back(argument.ToStdString());
    pid_t child = 0;
    const int error = zorvant::platform::spawn_process(mExecutable.ToStdString(), arguments, child);
    // A failed spawn returns before any field changes, so after a failed first start HasProcess is
    // still false.
    if (error != 0) {
        openLine(kWarn) << "SubProcess: Start of executable '" << mExecutable
                        << "' failed: " << SWindowsErrorText(static_cast<std::uint32_t>(error));
        return;
    }
    mProcess = child;
    mExited = false;
    mExitCode = -1;
}

bool TSubProcess::IsRunning() {
    // Once the end was seen the stored result stands, since a reaped child cannot be waited for a
    // second time.
    if (mProcess == 0 || mExited)
        return false;
    int exitCode = 0;
    int error = 0;
    switch (zorvant::platform::poll_child(mProcess, exitCode, error)) {
    case zorvant::platform::child_state::running:
        return true;
    case zorvant::platform::child_state::exited:
        // Reaped: the id may be given to another process now, so it is never signalled again.
        mExited = true;
        mExitCode = exitCode;
        return false;
    // A failed poll leaves mExited false and the exit code untouched, so the next call polls
    // again.
    case zorvant::platform::child_state::unknown:
        break;
    }
    openLine(kWarn) << "SubProcess: Can't check whether executable '" << mExecutable
                    << "' is running: " << SWindowsErrorText(static_cast<std::uint32_t>(error));
    return false;
}

void TSubProcess::Terminate() {
    if (mProcess == 0)
        return;
    if (IsRunning()) {
        if (const int error = zorvant::platform::kill_child(mProcess); error != 0) {
            openLine(kWarn) << "SubProcess: Termination of executable '" << mExecutable
                            << "' failed: " << SWindowsErrorText(static_cast<std::uint32_t>(error));
            // The id is kept, so a later Terminate can try again.
            return;
        }
    }
    // Only the id is dropped. An exit code found by the poll stays readable, while a child killed
    // here leaves it at -1.
    mProcess = 0;
}

int TSubProcess::NiceValueOfLevel(std::int32_t level) {
    switch (level) {
    case 1:
    case 2:
    case 3:
        return 10; // BELOW_NORMAL_PRIORITY_CLASS
    case 4:
        return 19; // IDLE_PRIORITY_CLASS
    // Level 0 and values outside 1 to 4 end up here.
    default:
        return 0; // NORMAL_PRIORITY_CLASS
    }
}

void TSubProcess::SetPriority(std::int32_t level) {
    // Without a process the platform call is skipped and ESRCH takes the ordinary error path.
    // POSIX setpriority would read id 0 as the calling process.
    const int error = mProcess == 0 ? ESRCH : zorvant::platform::set_process_nice(mProcess, NiceValueOfLevel(level));
    if (error == 0)
        openLine(kInfo) << "Oxil: Set process priority " << level << " for pid " << GetProcessId();
    else
        openLine(kError) << "Oxil: Failed to set process priority " << level << " for pid " << GetProcessId()
                         << " (errno: " << error << ")";
}
