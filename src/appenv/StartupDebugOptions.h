#pragma once
// The debug options that must act before anything else starts, and the report of unknown and
// repeated options at the end of the set-up.

// After SApplyCommandLineDebugOptions, before logging is configured, on the main thread: the
// process start stamp, the real-time processor sets, the trace file, the assertion mode, and the
// forced crash of "ForceCrashWithAccessViolation".
void SApplyStartupDebugOptions();

// Shows one message per unknown option and per repetition of a known one; the options stay.
void SCheckDebugOptions();
