/*
 * Answers questions about the machine and the running process with system calls and small parsers
 * over kernel texts. The functions keep no state between calls, so a result is as fresh as the
 * source it was read from. Private helpers split status lines and cpu lists; read_memory_status
 * builds on read_process_memory, and processor_cores joins several lists fetched through
 * read_first_line. A source that cannot be read turns into an empty string, zero, false or a
 * default, which callers must tell from a real answer themselves.
 */
#include "platform/proc_info.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace zorvant::platform {
namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
std::uint64_t status_kilobytes(const std::string &text, std::string_view key) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The colon must follow the key at once, so that asking for "Vm" does not match "VmRSS:".
        // The size check comes first because it keeps the index within the line.
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
            // strtoull skips the blanks after the colon and stops at " kB": "VmRSS:   123 kB"
            // gives 123 * 1024 = 125952.
            return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10) * 1024;
        }
    }
    return 0;
}

std::string read_file(const char *path) {
    std::ifstream file(path);
    std::ostringstream text;
    // Copied until the end of the stream instead of by size, since /proc files report a size of 0.
    // A file that did not open adds nothing and leaves the text empty.
    text << file.rdbuf();
    return text.str();
}

// "0-3,8,10-11" as used by the cpu lists of /sys.
std::vector<int> parse_cpu_list(const std::string &text) {
    std::vector<int> cpus;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        // atoi would read an item without a leading digit as 0 and so add processor 0 by mistake.
        if (item.empty() || !std::isdigit(static_cast<unsigned char>(item[0]))) {
            continue;
        }
        const int first = std::atoi(item.c_str());
        const auto dash = item.find('-');
        // "0-3" gives first 0 and last 3, which adds 0, 1, 2 and 3; "8" has no dash, so last
        // equals first and one processor is added.
        const int last = dash == std::string::npos ? first : std::atoi(item.c_str() + dash + 1);
        for (int cpu = first; cpu <= last; ++cpu) {
            cpus.push_back(cpu);
        }
    }
    return cpus;
}

} // namespace

std::uint32_t current_process_id() noexcept { return static_cast<std::uint32_t>(getpid()); }

std::uint32_t parent_process_id() noexcept { return static_cast<std::uint32_t>(getppid()); }

bool process_exists(std::uint32_t pid) noexcept {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%u", pid);
    return access(path, F_OK) == 0;
}

std::string executable_path() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink neither ends the text nor reports truncation. A result that fills the buffer may
    // have been cut, so it is refused rather than returned as a wrong path.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string effective_user_name() {
    passwd entry{};
    passwd *found = nullptr;
    char buffer[1024];
    // getpwuid_r also returns 0 when the user has no entry, and then leaves found null. The name
    // points into the local buffer, so it has to be copied into the returned string.
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return {};
}

bool read_memory_status(memory_status &status) noexcept {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return false;
    }
    // The counts are in units of mem_unit bytes. Widening before the multiplication matters where
    // unsigned long has 32 bits: 1048576 units of 4096 bytes are 4 GiB, one more than 32 bits
    // hold.
    status.total_physical = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
    status.available_physical = static_cast<std::uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
    // Without a limit the process may map the whole 47-bit user address space.
    std::uint64_t limit = std::uint64_t{1} << 47;
    rlimit address_space{};
    if (getrlimit(RLIMIT_AS, &address_space) == 0 && address_space.rlim_cur != RLIM_INFINITY) {
        limit = address_space.rlim_cur;
    }
    status.total_virtual = limit;
    process_memory memory;
    // The result is not needed: when the status cannot be read, virtual_bytes stays 0 and the
    // whole limit counts as available.
    read_process_memory(memory);
    // Both values are unsigned, so a mapping larger than the limit would wrap to a huge number
    // without this comparison.
    status.available_virtual = memory.virtual_bytes < limit ? limit - memory.virtual_bytes : 0;
    return true;
}

bool read_process_memory(process_memory &memory) noexcept {
    // Reading the text allocates, and an exception leaving a noexcept function would end the
    // process; here it becomes false.
    try {
        const std::string status = read_file("/proc/self/status");
        if (status.empty()) {
            return false;
        }
        memory.working_set = status_kilobytes(status, "VmRSS");
        memory.virtual_bytes = status_kilobytes(status, "VmSize");
        memory.private_bytes = status_kilobytes(status, "RssAnon") + status_kilobytes(status, "VmSwap");
        return true;
    } catch (...) {
        return false;
    }
}

std::string os_release_value(std::string_view key) {
    std::ifstream file("/etc/os-release");
    // The second path is tried only when the first file cannot be opened, not when it merely lacks
    // the key.
    if (!file) {
        file.open("/usr/lib/os-release");
    }
    std::string line;
    while (std::getline(file, line)) {
        // The '=' right after the key makes "VERSION" pass over a "VERSION_ID=" line.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            std::string value = line.substr(key.size() + 1);
            // A lone quote is both front and back of its value; the length check keeps it from
            // being taken for a pair.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

std::string kernel_release() {
    utsname system{};
    return uname(&system) == 0 ? std::string(system.release) : std::string();
}

std::string read_first_line(const char *path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string processor_model_name() {
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, 10, "model name") == 0) {
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                const auto begin = line.find_first_not_of(" \t", colon + 1);
                return begin == std::string::npos ? std::string() : line.substr(begin);
            }
        }
    }
    return {};
}

std::uint32_t online_processor_count() noexcept {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<std::uint32_t>(count) : 1;
}

std::string preferred_ui_language() {
    std::string value;
    // The first variable that is set and not empty wins; an empty one counts as unset.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *text = std::getenv(name);
        if (text != nullptr && *text != '\0') {
            value = text;
            break;
        }
    }
    // LANGUAGE lists several languages separated by colons: the first one counts.
    value = value.substr(0, value.find(':'));
    // Cuts the character set and the modifier, and has to come before the comparison below:
    // "C.UTF-8" becomes "C" and so gives no language.
    value = value.substr(0, value.find_first_of(".@"));
    if (value == "C" || value == "POSIX") {
        return {};
    }
    for (char &c : value) {
        if (c == '_') {
            c = '-';
        }
    }
    return value;
}

std::vector<processor_core> processor_cores() {
    // Hybrid x86 processors list their performance and efficiency cores apart; other machines may
    // tell a capacity per processor. Without either, all cores are of one class.
    std::map<int, std::uint32_t> classes;
    for (const int cpu : parse_cpu_list(read_first_line("/sys/devices/cpu_atom/cpus"))) {
        classes[cpu] = 0;
    }
    for (const int cpu : parse_cpu_list(read_first_line("/sys/devices/cpu_core/cpus"))) {
        classes[cpu] = 1;
    }
    std::vector<processor_core> cores;
    std::map<int, bool> seen;
    for (const int cpu : parse_cpu_list(read_first_line("/sys/devices/system/cpu/online"))) {
        // A core is added when its first online processor comes up, and its siblings are marked
        // then. With siblings "0,4", processor 0 yields mask 0x11 and processor 4 is skipped
        // later.
        if (seen[cpu]) {
            continue;
        }
        const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu);
        std::vector<int> siblings = parse_cpu_list(read_first_line((base + "/topology/thread_siblings_list").c_str()));
        if (siblings.empty()) {
            siblings.push_back(cpu);
        }
        processor_core core;
        core.group = cpu / 64;
        for (const int sibling : siblings) {
            seen[sibling] = true;
            // A mask covers one group of 64, so a sibling in another group is marked as seen but
            // gets no bit. Processor 70 is bit 6 of group 1.
            if (sibling / 64 == core.group) {
                core.mask |= std::uint64_t{1} << (sibling % 64);
            }
        }
        if (const auto found = classes.find(cpu); found != classes.end()) {
            core.efficiency_class = found->second;
        } else {
            const std::string capacity = read_first_line((base + "/cpu_capacity").c_str());
            core.efficiency_class = capacity.empty() ? 0 : static_cast<std::uint32_t>(std::atoi(capacity.c_str()));
        }
        cores.push_back(core);
    }
    return cores;
}

} // namespace zorvant::platform
