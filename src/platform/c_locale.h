#pragma once
// The process's one "C" locale, for texts that must read the same whatever locale plug-in code set for
// the process or for the calling thread (toolkits set the user's at start-up): the loader's texts of a
// failed load and the system's error messages they end with, which the scanner classifies by their
// words, and the numbers the framework writes and reads.

#include <locale.h>

namespace zorvant::platform {

// Made once and never freed; (locale_t)0 when the system could not make it.
locale_t c_locale() noexcept;

// Binds the "C" locale to the calling thread while it lives, and gives the thread its own one back.
class c_locale_scope {
public:
    c_locale_scope() noexcept;
    ~c_locale_scope();
    c_locale_scope(const c_locale_scope &) = delete;
    c_locale_scope &operator=(const c_locale_scope &) = delete;

private:
    locale_t mPrevious = static_cast<locale_t>(nullptr);
};

} // namespace zorvant::platform
