#pragma once
// Assertions of the whole system. A failed assertion is reported to every registered handler
// (the diagnostics layer registers one that logs to the "dev" category), or to standard error
// when none is registered, and then aborts. This sits in the lowest layer so every layer can assert.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace zorvant::utility {

using AssertHandler = std::function<void(const char *expression, const char *file, int32_t line)>;

std::vector<AssertHandler> &assertHandlers();
void addAssertHandler(AssertHandler handler);

// Reports the failure; returns to the caller, which aborts.
void assertFailed(const char *expression, const char *file, int32_t line);

// "ASSERT '<expression>': expression failed in file '<file>:<line>'"
std::string assertReportText(const char *expression, const char *file, int32_t line);

} // namespace zorvant::utility

#define ZRV_ASSERT(condition)                                                                                          \
    ((condition) ? static_cast<void>(0)                                                                                \
                 : (::zorvant::utility::assertFailed(#condition, __FILE__, __LINE__), ::std::abort()))
