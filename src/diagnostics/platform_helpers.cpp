/*
 * Answers the Windows version test with a constant and formats short texts: 63 characters fit,
 * while 64 leave an empty string and give -1.
 */
#include "diagnostics/platform_helpers.h"

#include <cstdio>

bool SIsWindowsVersionOrGreater(uint32_t, uint32_t, uint32_t) { return false; }

int32_t SPrintfToBuffer64(char *buffer, const char *format, ...) {
    constexpr int kSize = 64;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, kSize, format, arguments);
    va_end(arguments);
    if (written < 0 || written >= kSize) {
        buffer[0] = '\0';
        return -1;
    }
    return written;
}
