#include "platform/c_locale.h"

namespace zorvant::platform {

locale_t c_locale() noexcept {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// uselocale of a null locale changes nothing and gives the thread's current one.
c_locale_scope::c_locale_scope() noexcept : mPrevious(::uselocale(c_locale())) {}

c_locale_scope::~c_locale_scope() {
    if (mPrevious != static_cast<locale_t>(nullptr)) {
        ::uselocale(mPrevious);
    }
}

} // namespace zorvant::platform
