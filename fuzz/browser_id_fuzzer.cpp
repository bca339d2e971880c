// Browser ids on any bytes, as the host's browser hands them to the library: the first input byte
// splits the rest into the id text and a child name. Nothing is thrown and nothing crashes; a crash,
// a sanitizer report or a trap is a finding, and so is a relative path that is not the decoding of
// the fragment, an append that does not extend it by ':' and the name, or one that changes a copy.

#include "shared/oxil-library/browser_id.h"
#include "shared/string/uri.h"
#include "shared/string/uri_utils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ol = zorvant::oxil_library;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::size_t split = data[0] < rest.size() ? data[0] : rest.size();
    const std::string text(rest.substr(0, split));
    const std::string_view name = rest.substr(split);

    ol::BrowserId id(text);
    const bool valid = id.isValid();
    const bool hasRelPath = id.hasRelPath();
    const std::string relPath(id.decodedRelPath());
    if (!valid && !relPath.empty())
        __builtin_trap();
    if (valid && hasRelPath) {
        std::error_code error;
        const network::uri uri(text, error);
        const std::optional<std::string> decoded = zorvant::string::percent_decode(uri.fragment());
        if (error || relPath != decoded.value_or(std::string()))
            __builtin_trap();
    }

    const ol::BrowserId copy(id);
    id.appendChild(name);
    const std::string expected = !valid ? std::string() : relPath + (hasRelPath ? ":" : "") + std::string(name);
    if (id.decodedRelPath() != expected || id.isValid() != valid || copy.decodedRelPath() != relPath)
        __builtin_trap();
    if (ol::BrowserId(id).child(name).decodedRelPath() != (valid ? expected + ":" + std::string(name) : std::string()))
        __builtin_trap();
    return 0;
}
