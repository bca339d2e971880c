/*
 * Writes diagnostic text to a trace file if one is configured and could be opened, else to
 * standard error. Each write passes through STraceStream, which makes the one attempt to open the
 * file as soon as the debug options are loaded. Text written before that goes to standard error
 * and is not copied to the file later. The line functions build on WritePiece and flush just once,
 * with the line end.
 */
#include "diagnostics/trace_output.h"

#include "diagnostics/assert_log.h"
#include "diagnostics/debug_option_lookup.h"
#include "platform/own_streams.h"

#include <atomic>
#include <cstdarg>
#include <vector>

namespace {

std::FILE *gTraceFile = nullptr;
// True until the single attempt to open the file.
bool gOpenPending = true;
std::atomic<bool> gDebugOptionsLoaded{false};
// Static because setvbuf lets the stream go on using this memory until it is closed.
char gStreamBuffer[256];
int gIndentation = 0;

bool DebugOptionsLoaded() { return gDebugOptionsLoaded.load() || SLookupDebugOption("TraceLog").has_value(); }

void WritePiece(const char *text, bool flush) {
    if (std::FILE *stream = STraceStream()) {
        std::fputs(text, stream);
        if (flush) {
            std::fflush(stream);
        }
    } else {
        SDebugOutput(text, flush);
    }
}

} // namespace

void SNoteTraceDebugOptionsLoaded() { gDebugOptionsLoaded.store(true); }

void SDebugOutput(const char *text, bool flush) {
    std::fputs(text, stderr);
    if (flush) {
        std::fflush(stderr);
    }
}

const std::string &STraceLogPath() {
    // Read once, but not before the options are there: a read that early would fix an empty path
    // for the rest of the run.
    static std::string path;
    static bool read = false;
    if (!read && DebugOptionsLoaded()) {
        path = SDebugOptionValue("TraceLog");
        read = true;
    }
    return path;
}

std::FILE *STraceOpenFile(const std::string &path) {
    // "+run.log" appends to "run.log", while "run.log" is truncated.
    const bool append = !path.empty() && path.front() == '+';
    std::FILE *stream = std::fopen(append ? path.c_str() + 1 : path.c_str(), append ? "a" : "w");
    if (stream != nullptr) {
        std::setvbuf(stream, gStreamBuffer, _IOFBF, sizeof gStreamBuffer);
    }
    return stream;
}

std::FILE *STraceOpenNow() {
    if (gOpenPending && DebugOptionsLoaded()) {
        // Cleared before the outcome is known: after an empty path or a failed open there is no
        // second try, and text keeps going to standard error.
        gOpenPending = false;
        const std::string &path = STraceLogPath();
        if (!path.empty()) {
            gTraceFile = STraceOpenFile(path);
            if (gTraceFile != nullptr) {
                // Written without a flush at every piece: what it holds is flushed before calls into
                // plug-in code, and emptied in a copy they fork.
                zorvant::platform::note_own_stream(gTraceFile);
                std::fputs("\n### Debugging started ###\n\n", gTraceFile);
                std::fflush(gTraceFile);
            }
        }
    }
    return gTraceFile;
}

std::FILE *STraceStream() { return STraceOpenNow(); }

void STraceWrite(const char *text, bool flush) { WritePiece(text, flush); }

void STraceLine(const char *text) {
    STraceWrite(text, false);
    STraceWrite("\n", true);
}

void STraceF(const char *format, ...) {
    char buffer[2000];
    va_list arguments;
    va_start(arguments, format);
    // The first formatting uses up its argument list, so a second pass needs this copy.
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    std::vector<char> large;
    const char *text = buffer;
    if (length < 0) {
        // A formatting error leaves an empty text, so just the line end is written.
        buffer[0] = '\0';
    } else if (static_cast<std::size_t>(length) >= sizeof buffer) {
        large.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    STraceWrite(text, false);
    STraceWrite("\n", true);
}

void STraceIndent() {
    // Level 20 gives 40 blanks; level 23 gives the same 40 blanks and "...". A level of zero or
    // below writes nothing.
    const int level = gIndentation;
    for (int i = 0; i < level && i < 20; ++i) {
        WritePiece("  ", false);
    }
    if (level > 20) {
        WritePiece("...", false);
    }
}

void SSetTraceIndentation(int level) { gIndentation = level; }

void STraceLabeled(const char *label, const char *text) {
    STraceWrite(label, false);
    WritePiece(": ", false);
    STraceIndent();
    STraceWrite(text, false);
    STraceWrite("\n", true);
}
