#pragma once
// For whole-scan tests of the fault path: a standard output that holds the thread writing the fatal
// message there, so that a moment of the fault handler lasts until the test lets it go, and what the
// test watches meanwhile (the log, the crash record, whether the main thread waits for the run's end).

#include "scanner_run_support.h"
#include "support/wait_until.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace scantest {

// A pipe of one page, filled before the scanner starts, whose reading end the test holds without
// reading. The scanner writes to standard output only from the fault path (the fatal message, with
// no --verbose): the thread that writes it there waits until release() closes the reading end.
class HeldStandardOutput {
public:
    HeldStandardOutput() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        mRead = ends[0];
        mWrite = ends[1];
        ::fcntl(mWrite, F_SETPIPE_SZ, 4096);
        const int flags = ::fcntl(mWrite, F_GETFL);
        ::fcntl(mWrite, F_SETFL, flags | O_NONBLOCK);
        const std::string filler(4096, '.');
        while (::write(mWrite, filler.data(), filler.size()) > 0) {
        }
        // The child shares the file description: it must block, not fail.
        ::fcntl(mWrite, F_SETFL, flags);
    }
    ~HeldStandardOutput() {
        release();
        if (mWrite >= 0)
            ::close(mWrite);
    }
    HeldStandardOutput(const HeldStandardOutput &) = delete;
    HeldStandardOutput &operator=(const HeldStandardOutput &) = delete;

    int writingEnd() const { return mWrite; }
    // The held write fails then (the scanner ignores SIGPIPE) and the fault path goes on.
    void release() {
        if (mRead >= 0)
            ::close(mRead);
        mRead = -1;
    }

private:
    int mRead = -1;
    int mWrite = -1;
};

inline bool fileHolds(const std::filesystem::path &file, const std::string &text) {
    return ipctest::readFile(file).find(text) != std::string::npos;
}

// Whether the scanner's main thread waits for the end of a run that a failing thread is ending (at the
// library's commit gate or before the scan's end is reported).
inline bool mainThreadWaitsForTheEnd(pid_t scanner) {
    const long call = ipctest::systemCallOf(scanner, scanner);
#if defined(SYS_pause)
    return call == SYS_pause;
#else
    return call == SYS_ppoll;
#endif
}

} // namespace scantest
