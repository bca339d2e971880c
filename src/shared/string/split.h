#pragma once
// Splitting a byte text at a separator, for the newer code that works on UTF-8 views rather than on
// TString. The pieces are views into the input, so the input must outlive them.

#include <string_view>
#include <vector>

namespace zorvant::string {

// Pieces between separators, in order, empty ones kept (a trailing separator gives a trailing empty
// piece). An empty separator gives the whole input as one piece; an empty input with a non-empty
// separator gives no piece at all.
std::vector<std::string_view> split(std::string_view text, const char *separator);

} // namespace zorvant::string
