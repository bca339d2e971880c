/*
 * Cuts a byte text into views by searching for the separator from just behind the previous match,
 * so matches never overlap.
 */
#include "shared/string/split.h"

namespace zorvant::string {

std::vector<std::string_view> split(std::string_view text, const char *separator) {
    const std::string_view cut = separator == nullptr ? std::string_view() : std::string_view(separator);
    if (cut.empty())
        return {text};
    std::vector<std::string_view> pieces;
    if (text.empty())
        return pieces;
    std::size_t position = 0;
    for (;;) {
        const std::size_t found = text.find(cut, position);
        if (found == std::string_view::npos) {
            // After a trailing separator position equals text.size(), where substr still yields a
            // valid empty view.
            pieces.push_back(text.substr(position));
            return pieces;
        }
        pieces.push_back(text.substr(position, found - position));
        position = found + cut.size();
    }
}

} // namespace zorvant::string
