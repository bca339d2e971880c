#include "platform/thread_owner.h"

#include "platform/next_definition.h"
#include "platform/signals.h"
#include "platform/thread_census.h"
#include "platform/thread_id.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace zorvant::platform {

namespace {

// Initial-exec TLS of the program itself: a signal handler may read it.
thread_local std::int64_t tOwner = 0;

using create_function = int (*)(pthread_t *, const pthread_attr_t *, thread_start_routine, void *);

next_definition<create_function> gCreate{"pthread_create"};

[[maybe_unused]] const create_function kCreateFoundBeforeMain = gCreate.get();

struct owned_start {
    thread_start_routine start;
    void *argument;
    std::int64_t owner;
};

void *run_owned(void *record) {
    const owned_start begin = *static_cast<owned_start *>(record);
    std::free(record);
    tOwner = begin.owner;
    note_owned_thread(current_thread_id(), begin.owner);
    install_alternate_signal_stack();
    return begin.start(begin.argument);
}

} // namespace

std::int64_t current_thread_owner() noexcept {
    return tOwner != 0 ? tOwner : adopted_thread_owner(current_thread_id());
}

thread_owner_scope::thread_owner_scope(std::int64_t owner) noexcept : mPrevious(tOwner) {
    if (mPrevious == 0) {
        tOwner = owner;
        // Threads born since the last listing are the call's too: only the owner's code and the
        // program's own run between the calls of a check, which notes the threads as it begins.
        if (owner != 0 && !threads_listed()) {
            note_threads();
        }
    }
}

thread_owner_scope::~thread_owner_scope() { tOwner = mPrevious; }

int start_thread(thread_handle *thread, const thread_attributes *attributes, thread_start_routine start,
                 void *argument) noexcept {
    const create_function create = gCreate.get();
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
