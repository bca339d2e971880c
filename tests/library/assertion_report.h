#pragma once
// The diagnostics layer reports failed assertions to its log, which a death test cannot see; death
// tests call this inside the dying statement so that the report also reaches standard error.

#include "shared/string/assert.h"

#include <cstdio>

inline void reportAssertionsToStderr() {
    zorvant::utility::addAssertHandler([](const char *expression, const char *file, int32_t line) {
        std::fputs(zorvant::utility::assertReportText(expression, file, line).c_str(), stderr);
    });
}
