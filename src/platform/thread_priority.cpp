/*
 * Reads and changes how the kernel schedules the calling thread: nice value, SCHED_FIFO and
 * affinity. The affinity functions translate between the kernel's flat processor set and 64-bit
 * masks through group_mask. No state is kept here, so each call asks the kernel afresh, and
 * refusals come back as false or a zero mask.
 */
#include "platform/thread_priority.h"

#include "platform/proc_info.h"

#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorvant::platform {
namespace {

// Bit b of the result stands for processor group * 64 + b: in group 1, bit 3 is processor 67.
std::uint64_t group_mask(const cpu_set_t &set, std::int32_t group) {
    std::uint64_t mask = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (CPU_ISSET(group * 64 + bit, &set)) {
            mask |= std::uint64_t{1} << bit;
        }
    }
    return mask;
}

} // namespace

bool raise_current_thread_priority() noexcept {
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    // A nice value of -1 is valid, so only errno, cleared beforehand, tells it from a failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) {
        return false;
    }
    // Linux applies this to the one thread whose id is given; nice 0 becomes -2.
    return setpriority(PRIO_PROCESS, thread, current - 2) == 0;
}

bool set_current_thread_realtime() noexcept {
    sched_param parameter{};
    // Linux's SCHED_FIFO range ends at 99, which gives 89 here.
    parameter.sched_priority = sched_get_priority_max(SCHED_FIFO) - 10;
    const int result = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter);
    if (result != 0) {
        // pthread functions return their error instead of setting errno, where callers look for
        // it.
        errno = result;
        return false;
    }
    return true;
}

bool current_thread_affinity(std::int32_t &group, std::uint64_t &mask) noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) {
        return false;
    }
    group = 0;
    mask = group_mask(set, 0);
    return true;
}

std::uint64_t set_current_thread_affinity(std::int32_t group, std::uint64_t mask) noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int bit = 0; bit < 64; ++bit) {
        if ((mask >> bit) & 1) {
            CPU_SET(group * 64 + bit, &set);
        }
    }
    if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) {
        return 0;
    }
    // Read back because the kernel may drop processors the thread is not allowed to use.
    CPU_ZERO(&set);
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) {
        return 0;
    }
    return group_mask(set, group);
}

void process_affinity_masks(std::uint64_t &process_mask, std::uint64_t &system_mask) noexcept {
    process_mask = 0;
    system_mask = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    // On Linux the process id names the main thread, so this is that thread's affinity.
    if (sched_getaffinity(getpid(), sizeof set, &set) == 0) {
        process_mask = group_mask(set, 0);
    }
    const std::uint32_t count = online_processor_count();
    // Shifting by 64 would be undefined, hence the separate case; 8 processors give 0xFF.
    system_mask = count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

} // namespace zorvant::platform
