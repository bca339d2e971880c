#pragma once
// Formatting and scanning that always use the "C" locale, so that numbers in files and logs never
// depend on the user's locale.

#include <clocale>
#include <cstdarg>
#include <cstddef>

locale_t SCLocale();
int SPrintfCLocale(char *buffer, std::size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int SStricmpCLocale(const char *a, const char *b);

inline constexpr int kMaxScanTargets = 10;
// Counts the conversions of the format (not "%%", not "%*...") and takes as many pointers from the
// arguments; false (and no pointers) for none or more than ten.
bool SCollectScanTargets(const char *format, int &count, void *targets[kMaxScanTargets], va_list arguments);
// Scans with exactly the collected targets in the locale; the number of fields assigned.
int SScanWithTargets(const char *text, locale_t locale, int count, const char *format,
                     void *const targets[kMaxScanTargets]);
// sscanf in the "C" locale; 0 without scanning for a format with no or more than ten conversions.
int SScanfCLocale(const char *text, const char *format, ...);
