#pragma once
// Whether a module that dlopen could not load failed for a reason of this machine rather than of the
// module itself, read from the text dlerror gave in the "C" locale (as DynamicModule::error gives it):
// a module the machine kept from loading may well load on the next run, one that is no library for
// this machine never will.

#include <string_view>

namespace zorvant::platform {

// True when the module file or a library it needs could not be read (no permission) or was not there,
// or when the process had no file descriptors or memory left (also no room for the module's segments
// or its thread-local data). False for a file that is no library, one of another architecture, an
// unresolved symbol, or any other text.
bool is_machine_load_failure(std::string_view dlerrorText);

// True when the text says the loader was refused a mapping of the module's segments or memory for
// them: for lack of address space, and also on a folder mounted noexec, which the text does not tell
// apart.
bool is_mapping_refusal(std::string_view dlerrorText);

} // namespace zorvant::platform
