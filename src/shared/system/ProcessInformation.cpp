/*
 * Answers memory, process id and orphan queries by asking the platform layer, and stores the path
 * of the memory-leaks file. The orphan test depends on gParentAtStart, which is filled during
 * static initialisation and replaced by SNoteParentProcess.
 */
#include "shared/system/ProcessInformation.h"

#include "platform/proc_info.h"

#include <cstring>

namespace {

char gMemoryLeaksFile[261] = {};

// The parent as seen when the program started; the orphan test compares against it.
std::uint32_t gParentAtStart = zorvant::platform::parent_process_id();

} // namespace

void SGetMemorySizes(std::uint64_t &totalPhysical, std::uint64_t &totalVirtual) {
    zorvant::platform::memory_status status;
    zorvant::platform::read_memory_status(status);
    totalPhysical = status.total_physical;
    totalVirtual = status.total_virtual;
}

void SGetMemoryUsage(std::uint64_t &workingSet, std::uint64_t &usedVirtual, std::uint64_t &privateBytes) {
    zorvant::platform::memory_status status;
    zorvant::platform::read_memory_status(status);
    // Used space is derived, not read: a total of 100 with 30 available gives 70.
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

bool SIsOrphaned() {
    // Either sign is enough: a different parent id, or an unchanged id whose process no longer
    // exists.
    return zorvant::platform::parent_process_id() != gParentAtStart ||
           !zorvant::platform::process_exists(gParentAtStart);
}

void SNoteParentProcess() { gParentAtStart = zorvant::platform::parent_process_id(); }

void SSetMemoryLeaksFile(const char *path) {
    std::strncpy(gMemoryLeaksFile, path, 260);
    // strncpy writes no terminator when the path fills all 260 bytes, so the last byte is set
    // here.
    gMemoryLeaksFile[260] = '\0';
}

const char *SMemoryLeaksFile() { return gMemoryLeaksFile; }
