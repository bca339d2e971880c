#pragma once
// Whose code a thread runs, for telling whose fault or exit it was when the faulting instruction
// says nothing (a call through a null pointer, a fault inside the C library, an exit). The owner is
// a tag of the caller's, 0 for the program's own code: a thread runs owned code while a call into a
// module lasts, and a thread that owned code starts belongs to that owner for its whole life, as do
// the threads it starts in turn. A thread started past the program's own pthread_create gets the owner
// the census judges it to have (thread_census.h) once the call it was born in has ended.

#include <cstdint>
#include <pthread.h>

namespace zorvant::platform {

// The calling thread's owner: its own tag, or else the owner that adopted it. Safe in a signal
// handler.
std::int64_t current_thread_owner() noexcept;

// The calling thread runs code of the given owner while the scope lasts (a call into owned code, for
// the census); a thread that already belongs to an owner keeps it.
class thread_owner_scope {
public:
    explicit thread_owner_scope(std::int64_t owner) noexcept;
    ~thread_owner_scope();
    thread_owner_scope(const thread_owner_scope &) = delete;
    thread_owner_scope &operator=(const thread_owner_scope &) = delete;

private:
    std::int64_t mPrevious;
};

using thread_start_routine = void *(*)(void *);
using thread_handle = pthread_t;
using thread_attributes = pthread_attr_t;

// pthread_create of the C library, for a program that puts its own in its place. A thread that owned
// code starts, or a thread that the census adopted, belongs to the starting thread's owner and gets an
// alternate signal stack, so that a stack overflow on it still reaches the fault handler; so does one
// that a thread of no known owner starts, which is nobody's. A thread of the program's own starts one
// of the program's own, as the C library starts it; each tells the census what it is as it begins.
int start_thread(thread_handle *thread, const thread_attributes *attributes, thread_start_routine start,
                 void *argument) noexcept;

} // namespace zorvant::platform
