#pragma once
// Facts about the machine and the process from /proc, /sys and /etc/os-release, where Windows
// answers from the registry, GlobalMemoryStatusEx and the process snapshots.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvant::platform {

std::uint32_t current_process_id() noexcept;
std::uint32_t parent_process_id() noexcept;
// Whether /proc has an entry for the process id.
bool process_exists(std::uint32_t pid) noexcept;
// The running executable's path (/proc/self/exe) in bytes; empty when it cannot be read.
std::string executable_path();
// The name of the effective user from the user database; empty when it has none.
std::string effective_user_name();

struct memory_status {
    std::uint64_t total_physical = 0;
    std::uint64_t available_physical = 0;
    std::uint64_t total_virtual = 0;     // the process's address-space limit
    std::uint64_t available_virtual = 0; // that limit less what the process has mapped
};
bool read_memory_status(memory_status &status) noexcept;

struct process_memory {
    std::uint64_t working_set = 0;   // resident bytes (VmRSS)
    std::uint64_t virtual_bytes = 0; // mapped bytes (VmSize)
    std::uint64_t private_bytes = 0; // anonymous resident and swapped bytes
};
bool read_process_memory(process_memory &memory) noexcept;

// A "KEY=value" entry of /etc/os-release (quotes removed); empty when absent.
std::string os_release_value(std::string_view key);
// The running kernel's release (uname(2)); empty when it cannot be asked.
std::string kernel_release();

// The first line of a file, without its line end; empty when it cannot be read.
std::string read_first_line(const char *path);

// "model name" of the first processor in /proc/cpuinfo.
std::string processor_model_name();

std::uint32_t online_processor_count() noexcept;

// The user's first interface language from LANGUAGE, LC_ALL, LC_MESSAGES or LANG, written as a
// language tag ("de_DE.UTF-8" gives "de-DE"); empty for the "C" and "POSIX" locales.
std::string preferred_ui_language();

// One physical core: its logical processors and its efficiency class (higher is faster).
struct processor_core {
    std::int32_t group = 0; // processors are grouped by 64, as the affinity masks count them
    std::uint64_t mask = 0; // logical processors of the core within the group
    std::uint32_t efficiency_class = 0;
};
std::vector<processor_core> processor_cores();

} // namespace zorvant::platform
