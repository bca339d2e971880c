#pragma once
// ALog: the framework's own line log in a text file; the profiling log "Profilings.txt" is the one
// instance, opened at set-up when the debug option "EnableProfileLog" is given. AProfile::TLogger is
// the scope timer that writes its measurement there.
//
// A log is meant for one thread at a time. Lines wait in memory while the log is suspended or the file
// cannot be written, and go out with the next flush.

#include "shared/base/TForgetable.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"
#include "streams/LFile.h"
#include "streams/TOwnerPtr.h"

#include <cstdint>
#include <list>
#include <string>

class ALogBase {
public:
    virtual void Flush() = 0;
    virtual void Suspend(bool resume) = 0;
    virtual void WriteLine(const std::string &label, const std::string &text) = 0;

protected:
    ~ALogBase() = default;
};

class ALog : public TForgetable, public ALogBase {
public:
    static constexpr std::int64_t kMaximumKeptSize = 0x100000;

    // Opens the log at the path (with ".txt" added when its extension is not a text one): a file of
    // 1 MiB or more is emptied first, then the header is written.
    explicit ALog(const zorvant::filesystem::path &path);
    ~ALog() override;

    // Appends the pending lines at the end of the file; a file error keeps the rest pending.
    void Flush() override;
    // false suspends (nested), true resumes.
    void Suspend(bool resume) override;
    // "label: text", or the text alone for an empty label. A thread that may not log (neither bit
    // 0x100000 nor 0x200000 in its state word) sends the line to the trace output instead.
    void WriteLine(const std::string &label, const std::string &text) override;

    // printf-style into 2000 bytes (a longer text is cut to 1999).
    void WriteF(const char *label, const char *format, ...) __attribute__((format(printf, 3, 4)));
    void WriteText(const TString &text);
    void WriteCString(const char *text);

    const std::list<std::string> &GetPending() const { return mPending; }
    zorvant::filesystem::path GetPath() { return mFile->GetPath(); }

private:
    std::list<std::string> mPending;
    TOwnerPtr<LFile> mFile;
    std::int32_t mSuspendCount = 0;
    bool mCrLf = true;
};

// Opens the profiling log when "EnableProfileLog" is given: in the folder of "LogFilesDir", else in the
// given default log-files folder (the application environment's), as "Profilings.txt". A log opened
// before is replaced.
void SOpenProfilingLog(const zorvant::filesystem::path &defaultLogFilesFolder);
bool SIsProfiling();
ALog *SProfilingLog();
// Drops the profiling log and clears the flag (the static clean-up at exit, and tests).
void SCloseProfilingLog();
std::int32_t &SProfilingIndentLevel();

namespace AProfile {

// Times a scope. Its end writes "$1<<< $2: $3 us" (indentation, name, microseconds) to the profiling log
// and records an end event with an enabled trace-event recorder.
class TLogger {
public:
    explicit TLogger(const TString &name);
    ~TLogger();
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

private:
    std::int64_t mStart;
    TString mName;
    TString mIndent;
};

} // namespace AProfile
