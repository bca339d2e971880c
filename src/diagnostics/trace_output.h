#pragma once
// Trace output: the plain diagnostic channel below logging. Text goes into the trace file named by
// the debug option "TraceLog" (appended to when the name begins with '+'), else to standard error
// (where Windows also had the debugger's output). It works whether or not logging is configured,
// which is why the fatal path of batch mode and early start-up use it.

#include <cstdio>
#include <string>

// The application environment calls this when its debug options are loaded: only then is the
// trace file looked for. (A lookup that already answers for "TraceLog" counts as loaded too.)
void SNoteTraceDebugOptionsLoaded();

void STraceWrite(const char *text, bool flush);
// The text and a line end.
void STraceLine(const char *text);
// printf-style, any length, and a line end.
void STraceF(const char *format, ...) __attribute__((format(printf, 1, 2)));
// "<label>: <text>" on one line, indented by the trace indentation.
void STraceLabeled(const char *label, const char *text);
// Two blanks per level up to 20 levels, then "...".
void STraceIndent();
void SSetTraceIndentation(int level);

// The trace file after the opening step, or null.
std::FILE *STraceStream();
// The opening step alone.
std::FILE *STraceOpenNow();
// '+' first: append to the rest of the path; otherwise truncate. Fully buffered.
std::FILE *STraceOpenFile(const std::string &path);
// Standard error, as trace output without a file.
void SDebugOutput(const char *text, bool flush);
// The first value of "TraceLog"; read once the debug options are loaded.
const std::string &STraceLogPath();
