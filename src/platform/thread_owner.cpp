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

struct started_thread {
    thread_start_routine start;
    void *argument;
    std::int64_t owner;
    bool program;
};

// Told as the start routine returns, and as pthread_exit or a cancellation unwinds the thread.
struct end_teller {
    std::uint32_t thread;
    ~end_teller() { note_started_thread_end(thread); }
};

void *run_started(void *record) {
    const started_thread begin = *static_cast<started_thread *>(record);
    std::free(record);
    tOwner = begin.owner;
    const end_teller end{current_thread_id()};
    note_started_thread(end.thread, begin.owner, begin.program);
    if (!begin.program) {
        install_alternate_signal_stack();
    }
    return begin.start(begin.argument);
}

} // namespace

std::int64_t current_thread_owner() noexcept {
    return tOwner != 0 ? tOwner : adopted_thread_owner(current_thread_id());
}

thread_owner_scope::thread_owner_scope(std::int64_t owner) noexcept : mPrevious(tOwner) {
    if (mPrevious == 0 && owner != 0) {
        tOwner = owner;
        // The first look at the threads, before any owned code runs, finds the program's own.
        if (!threads_listed()) {
            note_threads();
        }
        begin_owned_call(owner);
    }
}

thread_owner_scope::~thread_owner_scope() {
    if (mPrevious == 0 && tOwner != 0) {
        end_owned_call();
    }
    tOwner = mPrevious;
}

int start_thread(thread_handle *thread, const thread_attributes *attributes, thread_start_routine start,
                 void *argument) noexcept {
    const create_function create = gCreate.get();
    if (create == nullptr) {
        return EAGAIN;
    }
    // A thread adopted by the census starts its owner's threads too.
    const std::int64_t owner = current_thread_owner();
    const bool program = owner == 0 && is_program_thread(current_thread_id());
    if (program && !threads_listed()) {
        // The first look finds it among the program's own.
        return create(thread, attributes, start, argument);
    }
    auto *record = static_cast<started_thread *>(std::malloc(sizeof(started_thread)));
    if (record == nullptr) {
        return EAGAIN;
    }
    *record = started_thread{start, argument, owner, program};
    const int result = create(thread, attributes, &run_started, record);
    if (result != 0) {
        std::free(record);
    }
    return result;
}

} // namespace zorvant::platform
