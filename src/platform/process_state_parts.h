#pragma once
// The parts of the process state that a call into foreign code may change behind its caller's back,
// one bit each, and what putting them back found: thread_state_guard.h keeps the ones that cost
// (almost) no system call to read, process_state_guard.h the process-wide rest.

#include <cstddef>
#include <cstdint>

namespace zorvant::platform {

enum process_state_part : std::uint32_t {
    kSignalDispositions = 1u << 0,
    kSignalMask = 1u << 1,
    kAlternateSignalStack = 1u << 2,
    kIntervalTimers = 1u << 3,
    kResourceLimits = 1u << 4,
    kUmask = 1u << 5,
    kWorkingFolder = 1u << 6,
    kLocale = 1u << 7,
    kTerminateHandler = 1u << 8,
    kNewHandler = 1u << 9,
    kParentDeathSignal = 1u << 10,
    kDumpableFlag = 1u << 11,
    kCredentials = 1u << 12, // the real, effective and saved user and group ids
    kFileSystemIds = 1u << 14,
    kGroups = 1u << 15,
    kCapabilities = 1u << 16,
    kDescriptors = 1u << 13,
    kMountNamespace = 1u << 17,
    kUserNamespace = 1u << 18,
    kRootFolder = 1u << 19,
};

// The parts' names as the log writes them ("signal dispositions", "resource limits"...), joined by
// ", " into the buffer, which is always ended; the text's length.
std::size_t process_state_part_names(std::uint32_t parts, char *buffer, std::size_t size) noexcept;

struct process_state_report {
    std::uint32_t changed = 0; // the parts the call changed
    std::uint32_t lost = 0;    // of those, the parts that could not be put back, which the caller depends on
    std::uint32_t partly = 0;  // of those, the parts put back only as far as possible, as far as the scan needs

    process_state_report &operator|=(const process_state_report &other) noexcept {
        changed |= other.changed;
        lost |= other.lost;
        partly |= other.partly;
        return *this;
    }
};

} // namespace zorvant::platform
