#pragma once
// Which loaded library's code an address lies in, for a fault handler that must tell whose code
// faulted. A library's span (its mapped segments) is recorded when it is loaded, under a tag of the
// caller's, and its executable code stays recorded after the library is unloaded: a thread it
// started, or a handler it left registered, may still jump there. So that such a jump cannot run the
// code of a library loaded later into the same addresses, the code of an unloaded library can be kept
// reserved, and so can its writable segments while a thread of its lives on and may still write
// there. Where recorded spans overlap the newer one wins; the newest kModuleCodeRanges records are
// kept.
//
// A reservation costs address space but no memory, and a process under an address-space limit
// (RLIMIT_AS) runs out of it: the executable code is kept (a library's data and zero-filled pages are
// often far larger, and kept only for as long as they may be written), a reservation lasts only as
// long as its record, and the oldest ones can be given back early, when a load finds no room.

#include <cstddef>
#include <cstdint>

namespace zorvant::platform {

inline constexpr std::size_t kModuleCodeRanges = 4096;

struct code_span {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool empty() const { return end <= begin; }
    bool operator==(const code_span &) const = default;
};

// Records the span under the tag (above 0) and gives the record's number, by which
// reserve_unloaded_code names it; 0 when nothing was recorded (an empty span, a tag not above 0).
// code is the part of the span that holds the library's executable segments (cut to the span), the
// part kept after its unload; without it the whole span is code. data is the part that holds its
// writable segments (cut to the span), which reserve_unloaded_data keeps. Recording, reserving and
// giving back happen on one thread; module_code_tag may run on any.
std::uint64_t record_module_code(code_span span, std::int64_t tag) noexcept;
std::uint64_t record_module_code(code_span span, std::int64_t tag, code_span code) noexcept;
std::uint64_t record_module_code(code_span span, std::int64_t tag, code_span code, code_span data) noexcept;

// Records that the span holds no module's code from now on: an address in it is tagged 0, whatever
// older records say.
void record_no_module_code(code_span span) noexcept;

// The tag of the newest recorded span that holds the address; 0 when none does, or when the newest
// says it is no module's code. Safe in a signal handler, on any thread.
std::int64_t module_code_tag(const void *address) noexcept;

enum class code_reservation {
    reserved,     // the code is mapped inaccessible now
    still_mapped, // something is mapped there: the library stayed loaded, or another mapping took its place
    not_reserved, // the record is gone (overwritten), the span holds no code, or the system refused the mapping
};

// After the library of the record has been unloaded: maps its code inaccessible, so that a jump into
// it faults there and no later library is loaded there, and from then on the record names the
// module for its code alone (what is mapped later where its data was is not its). The reservation
// goes when the ring overwrites the record, or earlier through release_oldest_reservations.
code_reservation reserve_unloaded_code(std::uint64_t record) noexcept;

// After the code of the record has been reserved, for a library whose thread lives on past its
// unload: maps its writable segments inaccessible too, so that a write of that thread into its former
// data faults there instead of changing what is mapped there later (another library's data, the
// loader's). Kept only with the code: it goes with the code's reservation, or earlier through
// release_unloaded_data. still_mapped and not_reserved as for the code; not_reserved also when the
// code is not reserved or the record has no data.
code_reservation reserve_unloaded_data(std::uint64_t record) noexcept;

// Gives back the data reservations whose record's tag keep(tag) no longer wants kept, asked once for
// each run of records under one tag; how many it gave back.
std::size_t release_unloaded_data(bool (*keep)(std::int64_t tag) noexcept) noexcept;

// Gives back the oldest reservations, at most count of them, each record's code and data together;
// how many records' it gave back. Their records stay: a jump into a span given back still names its
// module unless a library loaded there since has been recorded.
std::size_t release_oldest_reservations(std::size_t count) noexcept;

// The records whose code, and those whose data, is held reserved now.
std::size_t reserved_code_spans() noexcept;
std::size_t reserved_data_spans() noexcept;

// What an attempt that needs address space gave.
enum class room_attempt {
    done,
    no_room, // refused for lack of address space: worth another attempt once there is more room
    failed,
};

// Makes the attempt and, while it finds no room, gives back the oldest reservations, one, then two,
// four and so on (under a limit the newest unloaded code is the likelier to be jumped into), and
// makes it again. What the last attempt gave; no_room when there was nothing left to give back.
template <typename Attempt> room_attempt retry_releasing_oldest_reservations(Attempt &&attempt) {
    for (std::size_t release = 1;; release *= 2) {
        const room_attempt result = attempt();
        if (result != room_attempt::no_room || release_oldest_reservations(release) == 0) {
            return result;
        }
    }
}

} // namespace zorvant::platform
