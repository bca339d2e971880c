/*
 * Keeps the process-wide list of assertion handlers and passes a failure to each of them in the
 * order they were added, or to standard error when there are none. assertFailed itself returns;
 * the abort belongs to ZRV_ASSERT.
 */
#include "shared/string/assert.h"

#include <iostream>

namespace zorvant::utility {

std::vector<AssertHandler> &assertHandlers() {
    static std::vector<AssertHandler> handlers;
    return handlers;
}

void addAssertHandler(AssertHandler handler) { assertHandlers().push_back(std::move(handler)); }

std::string assertReportText(const char *expression, const char *file, int32_t line) {
    std::string text = "ASSERT '";
    text += expression ? expression : "(null)";
    text += "': expression failed in file '";
    text += file ? file : "(null)";
    text += ":";
    text += std::to_string(line);
    text += "'";
    return text;
}

void assertFailed(const char *expression, const char *file, int32_t line) {
    auto &handlers = assertHandlers();
    if (handlers.empty()) {
        std::cerr << assertReportText(expression, file, line) << std::endl;
        return;
    }
    // A handler must not add another one while it runs, as growing the vector can invalidate this
    // loop's iterators.
    for (auto &handler : handlers)
        handler(expression, file, line);
}

} // namespace zorvant::utility
