#pragma once
// A read-only view of contiguous values (pointer and length) that does not own them. Received IPC
// frames are handed on as such views so that decoding never copies the bytes.

#include <span>

namespace zorvant::utility {

template <class T> using array_view = std::span<const T>;

} // namespace zorvant::utility
