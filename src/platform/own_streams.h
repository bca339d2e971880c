#pragma once
// The program's own stdio streams: standard output and error, and those it notes (its log files). Before
// a call into foreign code, flush_own_streams writes what they hold and takes the lock of no other
// stream, where fflush(NULL) takes every stream's, that of a stream a foreign thread is blocked reading
// among them. A copy of the process that foreign code forks, from any thread, discards what they hold
// (__fpurge) as the fork returns in it: its exit never writes the program's lines a second time, nor
// into a file of its own that took the number of a stream's descriptor.
//
// The notes live in a fixed-size array read without a lock in the forked copy, where the thread that
// held the lock may not exist.

#include <cstdio>

namespace zorvant::platform {

// As many streams as are noted at most (standard output and error not counted).
inline constexpr int kMostOwnStreams = 16;

// Notes a stream of the program's own. False when no place is left.
bool note_own_stream(std::FILE *stream) noexcept;
// Before the program closes a noted stream.
void forget_own_stream(std::FILE *stream) noexcept;

// Flushes standard output and error and the noted streams, those that hold bytes alone.
void flush_own_streams() noexcept;
// Discards what standard output and error and the noted streams hold, without writing it.
void discard_own_streams() noexcept;
// Has every child that the process forks from now on run discard_own_streams before the fork returns in
// it. Registered once however often it is called; note_own_stream and flush_own_streams call it.
void discard_own_streams_in_forked_children() noexcept;

// Whether one of the streams, standard output and error among them, writes through the descriptor.
bool own_stream_writes_to(int descriptor) noexcept;

} // namespace zorvant::platform
