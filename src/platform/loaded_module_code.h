#pragma once
// The code that loading one library brought into the process, recorded in the code map as one
// module's: the library's own file and every object its load brought in with it (the libraries it
// needs that were not loaded yet, theirs, and what its static initialisers opened). A plug-in's
// thread or handler that faults in any of them, during the check or after the unload, so names the
// plug-in; and none of their addresses is given to a library loaded later while they stay reserved.

#include "platform/module_code_map.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvant::platform {

// One object the dynamic loader lists: the program or a shared library.
struct loaded_object {
    std::uintptr_t base = 0; // what the loader added to the object's addresses
    std::string name;
    code_span span; // from the start of its first loaded segment to the end of its last
    code_span code; // from the start of its first executable segment to the end of its last
    code_span data; // from the start of its first writable segment to the end of its last
};

std::vector<loaded_object> list_loaded_objects();

// The objects loaded now that the earlier list did not hold.
std::vector<loaded_object> objects_loaded_since(const std::vector<loaded_object> &before);

// The span of the library that dlopen gave the handle; empty when it is not among the loaded objects.
code_span module_code_span(void *handle) noexcept;

// The records of one library's code.
struct module_code {
    std::int64_t tag = 0;
    struct part {
        std::uint64_t record = 0;
        code_span span;
        bool own = false; // the library's own file, not one its load brought in
    };
    std::vector<part> parts;
};

// Records under the tag (above 0) the span of the library that dlopen gave the handle and the spans
// of the objects its load brought in, each with its executable code and its writable segments. The
// tag is the owner whose threads thread_census.h knows.
module_code record_loaded_module(void *handle, const std::vector<loaded_object> &brought_in, std::int64_t tag);

// After the library has been unloaded: keeps the code of each record reserved and, while a thread of
// the tag's lives on, its writable segments too, so that the thread's writes there fault in them
// rather than change what is loaded there later. An object its load brought in that stays loaded
// after the unload (one that may not be unloaded, or one the library kept loaded) is found by the next
// library that needs it under the same name, and its code may then run in that library's calls: it is
// recorded as no module's code from then on. The library's own file, should it stay, stays its own.
// Then gives back the data of earlier libraries whose threads have all ended. It notes the threads:
// no call into owned code may be under way.
void keep_unloaded_module_reserved(const module_code &code) noexcept;

// Gives back the data reservations of the libraries none of whose tag's threads lives any more.
void release_data_of_ended_threads() noexcept;

} // namespace zorvant::platform
