/*
 * Formats, compares and scans text under the C locale, so that results do not follow the user's
 * language settings, such as a decimal comma. Scanning runs in two stages: SCollectScanTargets
 * pulls the output pointers out of the variable arguments, and SScanWithTargets hands them to
 * sscanf under a given locale.
 */
#include "shared/system/CLocaleFormat.h"

#include "platform/c_locale.h"

#include <cstdio>
#include <strings.h>

locale_t SCLocale() { return zorvant::platform::c_locale(); }

int SPrintfCLocale(char *buffer, std::size_t size, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const zorvant::platform::c_locale_scope inC;
    // As usual for vsnprintf, a result of `size` or more means the text was cut to fit.
    const int result = std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

int SStricmpCLocale(const char *a, const char *b) { return strcasecmp_l(a, b, SCLocale()); }

bool SCollectScanTargets(const char *format, int &count, void *targets[kMaxScanTargets], va_list arguments) {
    count = 0;
    for (const char *c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            continue;
        }
        const char next = c[1];
        // A suppressed conversion such as %*d stores nothing and so has no pointer to collect. "%d
        // %*s %5f%%" counts two.
        if (next == '\0' || next == '*') {
            continue;
        }
        if (next == '%') {
            // Steps over the second percent sign, which would otherwise be taken as the start of a
            // conversion.
            ++c;
            continue;
        }
        ++count;
    }
    // Checked before any pointer is fetched, because `targets` has room for only kMaxScanTargets
    // entries.
    if (count == 0 || count > kMaxScanTargets) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        targets[i] = va_arg(arguments, void *);
    }
    return true;
}

int SScanWithTargets(const char *text, locale_t locale, int count, const char *format,
                     void *const targets[kMaxScanTargets]) {
    // The call below always passes entries 0 to 9, so kMaxScanTargets must not drop below 10.
    void *padded[kMaxScanTargets] = {};
    for (int i = 0; i < count && i < kMaxScanTargets; ++i) {
        padded[i] = targets[i];
    }
    // uselocale changes the calling thread only; the earlier locale is put back before returning.
    const locale_t previous = uselocale(locale);
    // sscanf takes only as many pointers as the format converts; the unused ones stay null.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int result = std::sscanf(text, format, padded[0], padded[1], padded[2], padded[3], padded[4], padded[5],
                                   padded[6], padded[7], padded[8], padded[9]);
#pragma GCC diagnostic pop
    uselocale(previous);
    // sscanf gives a negative EOF when the text ends before the first conversion; callers see that
    // as zero fields.
    return result < 0 ? 0 : result;
}

int SScanfCLocale(const char *text, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    void *targets[kMaxScanTargets] = {};
    int count = 0;
    const bool ok = SCollectScanTargets(format, count, targets, arguments);
    va_end(arguments);
    if (!ok) {
        return 0;
    }
    return SScanWithTargets(text, SCLocale(), count, format, targets);
}
