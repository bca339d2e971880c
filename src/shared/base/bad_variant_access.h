#pragma once
// The failure of the framework's variant type when the alternative read is not the one held.

#include <exception>

namespace zorvant::estd {

class bad_variant_access : public std::exception {
public:
    const char *what() const noexcept override { return "Bad variant access"; }
};

} // namespace zorvant::estd
