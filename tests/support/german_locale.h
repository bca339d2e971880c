#pragma once
// Test helper: whether the machine has the German locale that the locale tests switch to
// (scripts/setup.sh makes it); a test skips its German cases without it.

#include <locale>
#include <stdexcept>

namespace zorvant::testing {

inline bool HaveGermanLocale() {
    try {
        std::locale("de_DE.UTF-8");
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

} // namespace zorvant::testing
