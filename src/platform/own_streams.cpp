#include "platform/own_streams.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <stdio_ext.h>

namespace zorvant::platform {

namespace {

std::mutex gMutex;
std::atomic<std::FILE *> gNoted[kMostOwnStreams];

template <typename Act> void for_each_own_stream(const Act &act) noexcept {
    act(stdout);
    act(stderr);
    for (std::atomic<std::FILE *> &noted : gNoted) {
        if (std::FILE *stream = noted.load()) {
            act(stream);
        }
    }
}

} // namespace

bool note_own_stream(std::FILE *stream) noexcept {
    if (stream == nullptr) {
        return false;
    }
    discard_own_streams_in_forked_children();
    const std::lock_guard lock(gMutex);
    for (std::atomic<std::FILE *> &noted : gNoted) {
        if (noted.load() == stream) {
            return true;
        }
    }
    for (std::atomic<std::FILE *> &noted : gNoted) {
        if (noted.load() == nullptr) {
            noted.store(stream);
            return true;
        }
    }
    return false;
}

void forget_own_stream(std::FILE *stream) noexcept {
    const std::lock_guard lock(gMutex);
    for (std::atomic<std::FILE *> &noted : gNoted) {
        std::FILE *expected = stream;
        noted.compare_exchange_strong(expected, nullptr);
    }
}

void flush_own_streams() noexcept {
    discard_own_streams_in_forked_children();
    // Held while a stream is flushed, so that forget_own_stream returns only once no flush can reach
    // the stream its caller is about to close. Another thread that holds it flushes the same streams;
    // in a forked copy it may be held by a thread that does not exist there.
    const std::unique_lock lock(gMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return;
    }
    for_each_own_stream([](std::FILE *stream) {
        if (__fpending(stream) > 0) {
            std::fflush(stream);
        }
    });
}

void discard_own_streams() noexcept {
    for_each_own_stream([](std::FILE *stream) { __fpurge(stream); });
}

void discard_own_streams_in_forked_children() noexcept {
    static std::atomic<bool> registered{false};
    if (!registered.load(std::memory_order_relaxed) && !registered.exchange(true)) {
        ::pthread_atfork(nullptr, nullptr, &discard_own_streams);
    }
}

bool own_stream_writes_to(int descriptor) noexcept {
    bool writes = false;
    const std::lock_guard lock(gMutex);
    for_each_own_stream([&](std::FILE *stream) { writes = writes || ::fileno(stream) == descriptor; });
    return writes;
}

} // namespace zorvant::platform
