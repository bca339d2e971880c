#pragma once
// Whose code a thread runs, for telling whose fault or exit it was when the faulting instruction
// says nothing (a call through a null pointer, a fault inside the C library, an exit). The owner is
// a tag of the caller's, 0 for the program's own code: a thread runs owned code while a call into a
// module lasts, and a thread that owned code starts belongs to that owner for its whole life, as do
// the threads it starts in turn.

#include <cstdint>
#include <pthread.h>

namespace zorvant::platform {

// The calling thread's owner. Safe in a signal handler.
std::int64_t current_thread_owner() noexcept;

// The calling thread runs code of the given owner while the scope lasts; a thread that already
// belongs to an owner keeps it.
class thread_owner_scope {
public:
    explicit thread_owner_scope(std::int64_t owner) noexcept;
    ~thread_owner_scope();
    thread_owner_scope(const thread_owner_scope &) = delete;
    thread_owner_scope &operator=(const thread_owner_scope &) = delete;

private:
    std::int64_t mPrevious;
};

// After a call into owned code: every thread of the process that was born while the call lasted,
// however it was started, belongs to the call's owner from now on.
void adopt_threads_started_during_call(std::int64_t owner) noexcept;

using thread_start_routine = void *(*)(void *);

// pthread_create of the C library, for a program that puts its own in its place. A thread that owned
// code starts belongs to the starting thread's owner and gets an alternate signal stack, so that a
// stack overflow on it still reaches the fault handler; any other thread starts as the C library
// starts it.
int start_thread(pthread_t *thread, const pthread_attr_t *attributes, thread_start_routine start,
                 void *argument) noexcept;

} // namespace zorvant::platform
