/*
 * Answers questions about the system and the process, and formats and scans text in the "C"
 * locale. The version text, preferred language, process id and locale object are each obtained on
 * first use and then kept, while memory figures are read anew on each call. The formatting and
 * scanning functions switch the calling thread to the wanted locale, do their work and switch
 * back. SScanfCLocale first collects its pointers with SCollectScanTargets and then hands them to
 * SScanWithTargets.
 */
#include "shared/system/SystemInformation.h"

#include "diagnostics/platform_helpers.h"
#include "platform/proc_info.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/utsname.h>

namespace {

char gWindowsVersionText[64] = {};
bool gWindowsVersionDescribed = false;
char gMemoryLeaksFile[261] = {};

// The parent as seen when the program started; the orphan test compares against it.
std::uint32_t gParentAtStart = zorvant::platform::parent_process_id();

} // namespace

TString SReadCurrentVersionValue(const TString &) { return TString(); }

std::int32_t SWindowsBuildNumber() {
    const std::int32_t number = SReadCurrentVersionValue(TString("CurrentBuildNumber")).ToInt();
    // A negative number and 2147483647, the largest 32-bit value, count as no build number and
    // become 0.
    return number < 0 || number == 2147483647 ? 0 : number;
}

bool SIsWindows11OrLater() {
    if (!SIsWindowsVersionOrGreater(10, 0, 0)) {
        return false;
    }
    const std::int32_t build = SReadCurrentVersionValue(TString("CurrentBuildNumber")).ToInt();
    // The version check alone cannot decide, as Windows 11 also reports version 10.0. The build
    // does: 19045 is too low, 22000 is the first accepted.
    return build >= 22000 && build < 2147483647;
}

void SDescribeWindowsVersion() {
    if (gWindowsVersionDescribed) {
        return;
    }
    gWindowsVersionDescribed = true;
    std::string name = zorvant::platform::os_release_value("PRETTY_NAME");
    if (name.empty()) {
        // Without a name from the release data, the kernel release serves, as in "Linux 6.1.0", or
        // plain "Linux" if uname fails.
        utsname system{};
        name = uname(&system) == 0 ? std::string("Linux ") + system.release : std::string("Linux");
    }
    // Names longer than 63 bytes are cut to fit the terminator. Passing the name through "%s"
    // keeps a percent sign in it from being read as a conversion.
    std::snprintf(gWindowsVersionText, sizeof gWindowsVersionText, "%s", name.c_str());
}

const char *SWindowsVersionText() {
    SDescribeWindowsVersion();
    return gWindowsVersionText;
}

void SGetMemorySizes(std::uint64_t &totalPhysical, std::uint64_t &totalVirtual) {
    zorvant::platform::memory_status status;
    zorvant::platform::read_memory_status(status);
    totalPhysical = status.total_physical;
    totalVirtual = status.total_virtual;
}

void SGetMemoryUsage(std::uint64_t &workingSet, std::uint64_t &usedVirtual, std::uint64_t &privateBytes) {
    zorvant::platform::memory_status status;
    zorvant::platform::read_memory_status(status);
    usedVirtual = status.total_virtual - status.available_virtual;
    zorvant::platform::process_memory memory;
    zorvant::platform::read_process_memory(memory);
    workingSet = memory.working_set;
    privateBytes = memory.private_bytes;
}

std::uint32_t SGetCurrentProcessId() {
    static const std::uint32_t id = zorvant::platform::current_process_id();
    return id;
}

const std::string &SGetPreferredUILanguage() {
    static const std::string language = zorvant::platform::preferred_ui_language();
    return language;
}

const char *SPreferredUILanguageText() { return SGetPreferredUILanguage().c_str(); }

bool SIsOrphaned() {
    // The id comparison comes first, so the existence check runs only while the parent id is
    // unchanged.
    return zorvant::platform::parent_process_id() != gParentAtStart ||
           !zorvant::platform::process_exists(gParentAtStart);
}

void SNoteParentProcess() { gParentAtStart = zorvant::platform::parent_process_id(); }

locale_t SCLocale() {
    // Created once during single-threaded start-up and never freed, as every formatting site uses it.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

int SPrintfCLocale(char *buffer, std::size_t size, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // uselocale affects only the calling thread, so other threads keep their locale. The previous
    // one must be restored before returning, or the caller's later formatting would change.
    const locale_t previous = uselocale(SCLocale());
    // The result is the length of the full text without the terminator, so a value of size or more
    // means that the output was cut.
    const int result = std::vsnprintf(buffer, size, format, arguments);
    uselocale(previous);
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
        if (next == '\0' || next == '*') {
            continue;
        }
        if (next == '%') {
            // Steps over the second '%', which would otherwise be taken for the start of a
            // conversion: in "%%d" the 'd' is plain text. "%d %*s %f%%" counts 2.
            ++c;
            continue;
        }
        ++count;
    }
    // Checked before any argument is read, as the array has room for ten pointers and reading more
    // arguments than were passed is undefined.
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
    // The sscanf call below has a fixed list of ten pointers, so the places beyond count are
    // filled with null.
    void *padded[kMaxScanTargets] = {};
    for (int i = 0; i < count && i < kMaxScanTargets; ++i) {
        padded[i] = targets[i];
    }
    const locale_t previous = uselocale(locale);
    // sscanf takes only as many pointers as the format converts; the unused ones stay null.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int result = std::sscanf(text, format, padded[0], padded[1], padded[2], padded[3], padded[4], padded[5],
                                   padded[6], padded[7], padded[8], padded[9]);
#pragma GCC diagnostic pop
    uselocale(previous);
    // sscanf answers EOF, a negative value, when the text ends before the first conversion;
    // callers get 0 fields instead. "7 x" scanned with "%d %d" gives 1.
    return result < 0 ? 0 : result;
}

int SScanfCLocale(const char *text, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    void *targets[kMaxScanTargets] = {};
    int count = 0;
    const bool ok = SCollectScanTargets(format, count, targets, arguments);
    // The pointers are already copied into targets, so the argument list can be closed here, once
    // for both outcomes.
    va_end(arguments);
    if (!ok) {
        return 0;
    }
    return SScanWithTargets(text, SCLocale(), count, format, targets);
}

void SSetMemoryLeaksFile(const char *path) {
    std::strncpy(gMemoryLeaksFile, path, 260);
    // A path of 260 bytes or more leaves strncpy's output without a terminator, which this line
    // supplies.
    gMemoryLeaksFile[260] = '\0';
}

const char *SMemoryLeaksFile() { return gMemoryLeaksFile; }
