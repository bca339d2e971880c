#include "platform/own_descriptors.h"

namespace zorvant::platform {

void note_own_descriptor(int) noexcept {}

void forget_own_descriptor(int) noexcept {}

int changed_own_descriptor() noexcept { return -1; }

void close_own_descriptors() noexcept {}

} // namespace zorvant::platform
