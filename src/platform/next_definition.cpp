/*
 * Resolves symbols through the dynamic linker's search order.
 */
#include "platform/next_definition.h"

#include <dlfcn.h>

namespace zorvant::platform {

// RTLD_NEXT starts after the object containing this call, so where this is linked matters.
void *find_next_definition(const char *name) noexcept { return dlsym(RTLD_NEXT, name); }

} // namespace zorvant::platform
