#pragma once
// A fatal-error hook for death tests: it writes what it receives to standard error, where
// EXPECT_EXIT can read it, and counts how often it was entered.

#include "shared/base/FatalExit.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/wait.h>

namespace probe {

inline int sHookEntries = 0;

// The messages under test are ASCII; anything else shows as '?'.
inline std::string SNarrow(std::u16string_view text) {
    std::string narrow;
    for (char16_t unit : text)
        narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
    return narrow;
}

inline void SRecordingHook(std::u16string_view message) {
    ++sHookEntries;
    std::fprintf(stderr, "hook entry %d: [%s] (%zu units)\n", sHookEntries, SNarrow(message).c_str(), message.size());
}

inline void SInstallRecordingHook() { SSetFatalErrorHook(&SRecordingHook); }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A forced crash: killed by SIGSEGV, or, where AddressSanitizer handles the fault, its report
// and exit code 1.
inline bool SDiedOfAccessViolation(int status) {
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGSEGV;
    return kSanitized && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

} // namespace probe
