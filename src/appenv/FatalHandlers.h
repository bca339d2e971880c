#pragma once
// The fatal paths that the set-up installs: the abort hook behind SFatalError, the terminate and
// out-of-memory handlers, and the emergency memory reserve that an abort releases first, so that
// its report can still allocate.
#include <cstddef>
#include <string_view>

[[noreturn]] void GTerminateHandler();
[[noreturn]] void SOutOfMemoryNewHandler();
[[noreturn]] void SAbortWithMessage(std::u16string_view message);

void SReserveEmergencyMemory();
void SReleaseEmergencyMemory();
// The number of blocks held, for tests.
std::size_t SEmergencyMemoryBlockCount();
