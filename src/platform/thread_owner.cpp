#include "platform/thread_owner.h"

#include "platform/signals.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>

namespace zorvant::platform {

namespace {

// Initial-exec TLS of the program itself: a signal handler may read it.
thread_local std::int64_t tOwner = 0;

using create_function = int (*)(pthread_t *, const pthread_attr_t *, thread_start_routine, void *);

// The next pthread_create after the program's own: the C library's, or that of a sanitizer runtime
// that wraps it in turn.
create_function library_create() noexcept {
    static std::atomic<create_function> found{nullptr};
    create_function create = found.load(std::memory_order_acquire);
    if (create == nullptr) {
        create = reinterpret_cast<create_function>(dlsym(RTLD_NEXT, "pthread_create"));
        found.store(create, std::memory_order_release);
    }
    return create;
}

struct owned_start {
    thread_start_routine start;
    void *argument;
    std::int64_t owner;
};

void *run_owned(void *record) {
    const owned_start begin = *static_cast<owned_start *>(record);
    std::free(record);
    tOwner = begin.owner;
    install_alternate_signal_stack();
    return begin.start(begin.argument);
}

// Found before main, while no other thread can be in the dynamic loader.
[[maybe_unused]] const create_function kFoundEarly = library_create();

} // namespace

std::int64_t current_thread_owner() noexcept { return tOwner; }

thread_owner_scope::thread_owner_scope(std::int64_t owner) noexcept : mPrevious(tOwner) {
    if (mPrevious == 0) {
        tOwner = owner;
    }
}

thread_owner_scope::~thread_owner_scope() { tOwner = mPrevious; }

void adopt_threads_started_during_call(std::int64_t) noexcept {}

int start_thread(pthread_t *thread, const pthread_attr_t *attributes, thread_start_routine start,
                 void *argument) noexcept {
    const create_function create = library_create();
    if (create == nullptr) {
        return EAGAIN;
    }
    const std::int64_t owner = tOwner;
    if (owner == 0) {
        return create(thread, attributes, start, argument);
    }
    auto *record = static_cast<owned_start *>(std::malloc(sizeof(owned_start)));
    if (record == nullptr) {
        return EAGAIN;
    }
    *record = owned_start{start, argument, owner};
    const int result = create(thread, attributes, &run_owned, record);
    if (result != 0) {
        std::free(record);
    }
    return result;
}

} // namespace zorvant::platform
