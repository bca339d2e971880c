#pragma once
// The definition of a C library function that comes after the program's own: the C library's, or that
// of a sanitizer runtime that wraps it in turn. For a program that puts its own exit or pthread_create
// in the C library's place and still has to reach the original.

#include <atomic>

namespace zorvant::platform {

// dlsym(RTLD_NEXT, name) from the program itself; null when nothing comes after it.
void *find_next_definition(const char *name) noexcept;

// The next definition of one function, looked up once. Look it up before main as well (a static
// object's initialiser), so that a thread that needs it while another holds the dynamic loader's lock
// (in dlopen) does not wait for that lock.
template <typename Function> class next_definition {
public:
    explicit constexpr next_definition(const char *name) noexcept : mName(name) {}

    Function get() noexcept {
        void *found = mFound.load(std::memory_order_acquire);
        if (found == nullptr) {
            found = find_next_definition(mName);
            mFound.store(found, std::memory_order_release);
        }
        return reinterpret_cast<Function>(found);
    }

private:
    const char *mName;
    std::atomic<void *> mFound{nullptr};
};

} // namespace zorvant::platform
