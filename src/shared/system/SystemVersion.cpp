/*
 * Builds the system's version text on first use and keeps it in a static 64-byte buffer, so the
 * pointer handed out stays valid for the whole run. The Windows checks read their build number
 * through SReadCurrentVersionValue, whose empty answer decides them.
 */
#include "shared/system/SystemVersion.h"

#include "diagnostics/platform_helpers.h"
#include "platform/proc_info.h"

#include <cstdio>
#include <string>

namespace {

char gWindowsVersionText[64] = {};
bool gWindowsVersionDescribed = false;

} // namespace

TString SReadCurrentVersionValue(const TString &) { return TString(); }

std::int32_t SWindowsBuildNumber() {
    const std::int32_t number = SReadCurrentVersionValue(TString("CurrentBuildNumber")).ToInt();
    // A negative number or the largest 32-bit one counts as no build; the Windows 11 check rejects
    // both too.
    return number < 0 || number == 2147483647 ? 0 : number;
}

bool SIsWindows11OrLater() {
    if (!SIsWindowsVersionOrGreater(10, 0, 0)) {
        return false;
    }
    const std::int32_t build = SReadCurrentVersionValue(TString("CurrentBuildNumber")).ToInt();
    return build >= 22000 && build < 2147483647;
}

void SDescribeWindowsVersion() {
    if (gWindowsVersionDescribed) {
        return;
    }
    gWindowsVersionDescribed = true;
    std::string name = zorvant::platform::os_release_value("PRETTY_NAME");
    if (name.empty()) {
        const std::string release = zorvant::platform::kernel_release();
        name = release.empty() ? std::string("Linux") : std::string("Linux ") + release;
    }
    // Cuts a longer name to 63 characters and still ends it with a zero.
    std::snprintf(gWindowsVersionText, sizeof gWindowsVersionText, "%s", name.c_str());
}

const char *SWindowsVersionText() {
    SDescribeWindowsVersion();
    return gWindowsVersionText;
}
