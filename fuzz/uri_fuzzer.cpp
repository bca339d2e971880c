// The URI parser on any bytes, as the library front end reads device ids and place ids. A text that
// is no URI is refused with the URI category's error; a crash, a sanitizer report or an exception is
// a finding, and so is a URI whose own text does not parse into the same parts again, a part that
// does not lie within the text, or a decoded part that does not come back through the encoder.

#include "shared/string/uri.h"
#include "shared/string/uri_utils.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void CheckWithin(std::string_view text, std::string_view part) {
    if (!part.empty() && (part.data() < text.data() || part.data() + part.size() > text.data() + text.size()))
        __builtin_trap();
}

// What decodes comes back the same through the encoder and the decoder.
void CheckDecoding(std::string_view part) {
    const std::optional<std::string> decoded = zorvant::string::percent_decode(part);
    if (!decoded)
        return;
    zorvant::string::ChunkBuffer encoded;
    encoded.append_percent_encoded(*decoded, true, true);
    if (zorvant::string::percent_decode(encoded.str()) != decoded)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::error_code error;
    const network::uri uri(text, error);
    if (error)
        return 0;
    const std::string_view own = uri.view();
    const std::string_view parts[] = {uri.scheme(), uri.user_info(), uri.host(),    uri.port(),
                                      uri.path(),   uri.query(),     uri.fragment()};
    for (const std::string_view part : parts) {
        CheckWithin(own, part);
        CheckDecoding(part);
    }
    for (auto parameter = uri.query_begin(); parameter != uri.query_end(); ++parameter) {
        CheckWithin(own, parameter->first);
        CheckWithin(own, parameter->second);
    }
    std::error_code againError;
    const network::uri again(own, againError);
    if (againError || again.string() != uri.string() || again.scheme() != uri.scheme() || again.host() != uri.host() ||
        again.path() != uri.path() || again.query() != uri.query() || again.fragment() != uri.fragment() ||
        again.has_port() != uri.has_port())
        __builtin_trap();
    return 0;
}
