#pragma once
// TSubProcess: a child process of a program with its arguments. The program gets the arguments as
// separate words of its argument vector, never as one line read by a shell, so no argument can carry
// further arguments or shell syntax. The quoted parameter line is still built, for logging and callers
// that show it.
//
// Failures are logged as warnings of the "default" category and never thrown. Belongs to one thread.

#include "shared/base/TForgetable.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <sys/types.h>
#include <vector>

class TSubProcess : public TForgetable {
public:
    enum : std::int32_t { kShown = 0, kHidden = 1 };

    explicit TSubProcess(const TString &executable, std::int32_t showMode = kShown)
        : mExecutable(executable), mShowMode(showMode) {}

    // Each argument in double quotes, trailing backslashes removed, followed by one blank.
    void SetArguments(const std::vector<TString> &arguments);
    // posix_spawn returns once the child runs the program, so waiting for the start needs nothing more.
    void Start(bool waitForStart);
    bool IsRunning();
    void Terminate();
    virtual std::uint32_t GetProcessId() const { return static_cast<std::uint32_t>(mProcess); }
    void SetPriority(std::int32_t level);

    const TString &GetParameterLine() const { return mParameterLine; }
    bool HasProcess() const { return mProcess != 0; }
    // The exit code once IsRunning has seen the end of the process; -1 before.
    std::int32_t GetExitCode() const { return mExitCode; }

    // The nice value of a priority level: 0 normal, 1 to 3 below normal, 4 idle.
    static int NiceValueOfLevel(std::int32_t level);

private:
    TString mExecutable;
    TString mParameterLine;
    std::int32_t mShowMode;
    pid_t mProcess = 0;
    std::vector<TString> mArguments;
    bool mExited = false;
    std::int32_t mExitCode = -1;
};
