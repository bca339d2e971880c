#include "platform/thread_name.h"

#include <pthread.h>

namespace zorvant::platform {

std::string kernel_thread_name(std::string_view utf8_name) {
    std::size_t length = utf8_name.size();
    if (length > kThreadNameBytes) {
        length = kThreadNameBytes;
        // Back off over continuation bytes so the cut falls before a whole sequence.
        while (length > 0 && (static_cast<unsigned char>(utf8_name[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::string name(utf8_name.substr(0, length));
    // The kernel's name ends at the first zero byte anyway.
    name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
    return name;
}

bool set_current_thread_name(std::string_view utf8_name) noexcept {
    try {
        return pthread_setname_np(pthread_self(), kernel_thread_name(utf8_name).c_str()) == 0;
    } catch (...) {
        return false;
    }
}

std::string current_thread_name() {
    char buffer[kThreadNameBytes + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) {
        return {};
    }
    return buffer;
}

} // namespace zorvant::platform
