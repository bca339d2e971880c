#pragma once
// Two small platform queries of the system-information code.

#include <cstdarg>
#include <cstdint>

// The Windows version test. No Windows runs under Linux, so no Windows version is ever reached.
bool SIsWindowsVersionOrGreater(uint32_t major, uint32_t minor, uint32_t servicePackMajor);

// Formats into a buffer of 64 bytes; the number of characters written, or -1 on an error or when the
// text would not fit (the runtime library's vsprintf_s rejects that case too).
int32_t SPrintfToBuffer64(char *buffer, const char *format, ...) __attribute__((format(printf, 2, 3)));
