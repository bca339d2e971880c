#pragma once
// The memory figures of the machine and of the process, the process id and the orphan check of the
// host link, and the debug option that names the memory-leaks file.

#include <cstdint>

void SGetMemorySizes(std::uint64_t &totalPhysical, std::uint64_t &totalVirtual);
void SGetMemoryUsage(std::uint64_t &workingSet, std::uint64_t &usedVirtual, std::uint64_t &privateBytes);
std::uint32_t SGetCurrentProcessId();

// True once the parent process seen at start has gone (this process was re-parented, or the
// parent no longer exists).
bool SIsOrphaned();
// Takes the current parent as the one seen at start; a forked child calls it, as its copy of the
// start value names its parent's parent.
void SNoteParentProcess();

// The debug option "MemoryLeaksFile": at most 260 bytes are kept.
void SSetMemoryLeaksFile(const char *path);
const char *SMemoryLeaksFile();
