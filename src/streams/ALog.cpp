/*
 * Queues lines in memory and drains them to the end of a text file, which is opened and closed
 * again for every flush. The other write methods end in WriteLine, which flushes at once unless
 * the log is suspended. One process-wide log serves profiling: a TLogger suspends it while its
 * scope runs, so the results of nested timers collect in the queue and reach the file when the
 * outermost timer ends, with no file work inside the measured scopes.
 */
#include "streams/ALog.h"

#include "diagnostics/TTraceEventRecorder.h"
#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/trace_output.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/SFormat.h"
#include "shared/base/TException.h"
#include "shared/system/TPerformanceMeter.h"
#include "shared/system/TThread.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::uintptr_t kMayLogBits = 0x100000 | 0x200000;
constexpr const char *kHeaderRule = "#######################################"; // 39 '#'
constexpr std::size_t kFormatBufferSize = 2000;

bool gProfiling = false;
TPtr<ALog> gProfilingLog;
std::int32_t gProfilingIndentLevel = 0;

std::string TimeText() {
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    if (ctime_r(&now, buffer) == nullptr)
        return {};
    std::string text = buffer;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::int64_t Ticks() {
    std::int64_t ticks = 0;
    SQueryPerformanceCounter(ticks);
    return ticks;
}

} // namespace

// File errors from the calls made directly here leave the constructor, while those met when
// writing the header are swallowed by Flush and leave the lines pending.
ALog::ALog(const zorvant::filesystem::path &path) : mFile(SNewOwnedFile()) {
    mFile->SetPath(path);
    mFile->SetPathWithFileType(AFileTypes::kTextFileType);

    bool kept = false;
    if (mFile->Exists()) {
        mFile->Open(AStreamDevice::kOpenRead);
        // A file of 1048575 bytes is kept and continued; one of 1048576 bytes is emptied by the
        // write-mode open below, which also serves a missing file.
        kept = mFile->GetSize() < kMaximumKeptSize;
        mFile->Close();
    }
    if (!kept) {
        mFile->Open(AStreamDevice::kOpenWrite);
        mFile->Close();
    }

    // Separates the new header from the lines of an earlier run.
    if (kept)
        WriteLine("", "");
    WriteLine("", kHeaderRule);
    WriteLine("", "# Opening Log: " + TimeText());
    WriteLine("", kHeaderRule);
    WriteLine("", "");
}

ALog::~ALog() {
    try {
        if (mFile->IsOpen())
            mFile->Close();
    } catch (const TException &) {
        // A destructor must not throw; the lines that could not go out are lost with the log.
    }
}

void ALog::Flush() {
    try {
        mFile->Open(AStreamDevice::kOpenReadWrite);
        mFile->SetPosition(mFile->GetSize());
        const std::string &lineEnd = mCrLf ? SCrLfString() : std::string("\n");
        while (!mPending.empty()) {
            const std::string &line = mPending.front();
            mFile->Write(line.data(), static_cast<std::int32_t>(line.size()));
            mFile->Write(lineEnd.data(), static_cast<std::int32_t>(lineEnd.size()));
            // Removed only after both the line and its line end are written, so an error before
            // this point leaves the line at the front of the queue for the next flush.
            mPending.pop_front();
        }
        mFile->Close();
    } catch (const TException &) {
        // Closing can fail as well; that error is dropped too, so a caller of WriteLine never sees
        // a TException from the file.
        try {
            if (mFile->IsOpen())
                mFile->Close();
        } catch (const TException &) {
        }
    }
}

// Resuming only lowers the count and writes nothing: held lines wait for the next WriteLine at
// count 0 or for a direct Flush.
void ALog::Suspend(bool resume) { mSuspendCount += resume ? -1 : 1; }

void ALog::WriteLine(const std::string &label, const std::string &text) {
    if ((SGetThreadStateWord() & kMayLogBits) == 0) {
        STraceLabeled(label.c_str(), text.c_str());
        return;
    }
    mPending.push_back(label.empty() ? text : label + ": " + text);
    if (mSuspendCount == 0)
        Flush();
}

void ALog::WriteF(const char *label, const char *format, ...) {
    char buffer[kFormatBufferSize];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    WriteLine(label, buffer);
}

void ALog::WriteText(const TString &text) { WriteLine("", text.ToStdString()); }

void ALog::WriteCString(const char *text) { WriteLine("", text); }

void SOpenProfilingLog(const zorvant::filesystem::path &defaultLogFilesFolder) {
    gProfiling = SLookupDebugOption("EnableProfileLog").has_value();
    if (!gProfiling)
        return;
    zorvant::filesystem::path folder = defaultLogFilesFolder;
    if (const auto option = SLookupDebugOption("LogFilesDir"))
        folder = zorvant::filesystem::u8path(option->mText);
    gProfilingLog = new ALog(folder / zorvant::filesystem::u8path("Profilings.txt"));
}

bool SIsProfiling() { return gProfiling; }

ALog *SProfilingLog() { return gProfilingLog.Get(); }

void SCloseProfilingLog() {
    gProfilingLog = nullptr;
    gProfiling = false;
}

std::int32_t &SProfilingIndentLevel() { return gProfilingIndentLevel; }

namespace AProfile {

TLogger::TLogger(const TString &name) : mStart(Ticks()), mName(name) {
    if (gProfiling && gProfilingLog) {
        // The level counts spaces, two for each enclosing timer: a third nested timer finds 4 here
        // and indents its line by 4.
        for (std::int32_t i = 0; i < gProfilingIndentLevel; ++i)
            mIndent.AppendChar(u' ');
        gProfilingIndentLevel += 2;
        gProfilingLog->Suspend(false);
    }
    STraceBeginProbe("AProfile::TLogger", "Work"); // nothing without an enabled recorder
}

TLogger::~TLogger() {
    const bool profiling = gProfiling && gProfilingLog;
    if (profiling)
        gProfilingLog->Suspend(true);
    // Taken before the result is formatted and written, so a timer's own output is not part of its
    // time. An enclosing timer does include the formatting, but not the file write, because it
    // still holds the log suspended.
    const auto microseconds = static_cast<std::int32_t>(static_cast<double>(Ticks() - mStart) * kUsPerTick);
    // The inner result is queued before the outer one, so nested timings read from the inside out.
    // A timer without a name still indents the timers inside it but writes no line.
    if (profiling && !mName.IsEmpty())
        gProfilingLog->WriteText(SFormat(TFormatter("$1<<< $2: $3 us").Arg(mIndent).Arg(mName).Arg(microseconds)));
    STraceEndProbe("AProfile::TLogger", "Work");
    if (profiling && gProfilingIndentLevel >= 2)
        gProfilingIndentLevel -= 2;
}

} // namespace AProfile
