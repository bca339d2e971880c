#pragma once
// The per-thread state word: what the calling thread may do in the framework. Bit 0x100000 marks the
// main thread, 0x200000 a second framework thread; both may log through the framework's log buffer and
// report fatal errors. The entry point marks the main thread with 0x100500; other threads keep 0.

#include <cstdint>

inline constexpr std::uint32_t kMainThreadBit = 0x100000;
inline constexpr std::uint32_t kFrameworkThreadBit = 0x200000;
inline constexpr std::uint32_t kMainThreadState = 0x100500;

void SSetThreadState(std::uint32_t value);
void SClearThreadState();
// The release step of a scoped marking: clears only when armed.
void SClearThreadStateIfArmed(bool armed);
void SResetAndSetThreadState(std::uint32_t value);
// The word; 0x100500 for a thread whose word is 0.
std::uint32_t SThreadState();
// The word unchanged (0 for an unmarked thread), as fatal-error reporting reads it.
std::uint32_t SRawThreadState();
// True when every bit of the mask's upper 16 bits is set in the word; the lower 16 bits are ignored.
bool STestThreadState(std::uint32_t mask);
// Sets the word to 0x100500 and names the thread "MainThread".
void SMarkMainThread();
