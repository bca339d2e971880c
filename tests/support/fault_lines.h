#pragma once
// The fault path's lines (diagnostics/fault_line.h) reach no line capture: a death test routes their
// categories to standard error, where its expectation reads them, as the bare text.

#include "diagnostics/log_config.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace zorvant::testing {

inline void RouteFaultLinesToStderr(std::initializer_list<const char *> categories) {
    for (const char *category : categories)
        logging::configureLogger(category, {{logging::kToStderr, true},
                                            {logging::kUseMainFile, false},
                                            {logging::kPattern, std::string("%v")},
                                            {logging::kLevel, static_cast<std::int32_t>(logging::kDebug)}});
}

} // namespace zorvant::testing
