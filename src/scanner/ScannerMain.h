#pragma once
// The whole life of the scanner process, from the UTF-16 argument vector to the exit code: 1 when
// the command line does not parse, for "help", without "vst3" and "vst2", without "db", when the
// database does not open, cannot take the scan's writes or is no longer at its path at the end; 0
// otherwise, failed scans included.

int SScannerMain(int argumentCount, const char16_t *const *arguments);
