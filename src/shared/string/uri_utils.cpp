/*
 * Assembles URI text from parts and reverses percent-encoding. Path and query setters write
 * through a temporary ChunkBuffer, which starts inline and moves to the heap as encoding expands
 * the bytes, then store the finished string in UriParts. The raw setters skip encoding, and
 * to_string only joins what is stored, adding the delimiters. Decoding is delegated to the
 * network::uri code, with its exception turned into an empty optional.
 */
#include "shared/string/uri_utils.h"

#include "shared/string/assert.h"
#include "shared/string/uri.h"

#include <cstring>
#include <limits>

namespace zorvant::string {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// '%' is not kept, so text that is already encoded gets encoded again: "%20" becomes "%2520".
bool keptUnencoded(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case ':':
    case ';':
    case '_':
    case '~':
    case '@':
    case '/':
        return true;
    default:
        return false;
    }
}

} // namespace

ChunkBuffer::ChunkBuffer(size_t expectedSize) {
    if (expectedSize < kChunkSize) {
        return;
    }
    // Always rounds up past the size: 64 and 100 both give 128.
    const size_t newCapacity = (expectedSize / kChunkSize) * kChunkSize + kChunkSize;
    ZRV_ASSERT(newCapacity > kChunkSize); // fails only when the rounding wraps around
    mHeap = std::make_unique<char[]>(newCapacity);
    mCapacity = newCapacity;
}

void ChunkBuffer::reserve(size_t n) {
    // A sum that wraps around is treated as the largest size, so that it fails the assertion
    // below instead of passing the capacity test and letting appends run past the buffer.
    const size_t needed =
        n > std::numeric_limits<size_t>::max() - mUsed ? std::numeric_limits<size_t>::max() : mUsed + n;
    if (needed <= mCapacity) {
        return;
    }
    // For the saturated size this sum wraps to 0, which the assertion below catches.
    const size_t newCapacity = (needed / kChunkSize) * kChunkSize + kChunkSize;
    ZRV_ASSERT(newCapacity > kChunkSize);
    auto block = std::make_unique<char[]>(newCapacity);
    // Copy before mHeap is replaced, since data() still selects the old storage here.
    std::memcpy(block.get(), data(), mUsed);
    mHeap = std::move(block);
    mCapacity = newCapacity;
}

void ChunkBuffer::append(char byte) {
    reserve(1);
    data()[mUsed++] = byte;
}

void ChunkBuffer::append(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    // May free the current block, so the bytes must not point into this buffer.
    reserve(bytes.size());
    std::memcpy(data() + mUsed, bytes.data(), bytes.size());
    mUsed += bytes.size();
}

void ChunkBuffer::append_percent_encoded(std::string_view bytes, bool encodeQuestionMark, bool encodeEquals) {
    constexpr size_t kLargest = std::numeric_limits<size_t>::max();
    // Three output bytes per input byte is the worst case, so the loop can write without further
    // capacity checks. A product that would overflow is passed as the largest size, which reserve
    // refuses.
    reserve(bytes.size() > kLargest / 3 ? kLargest : bytes.size() * 3);
    char *out = data() + mUsed;
    for (const char c : bytes) {
        const bool kept = keptUnencoded(c) || (c == '?' && !encodeQuestionMark) || (c == '=' && !encodeEquals);
        if (kept) {
            *out++ = c;
        } else {
            // A plain char may be signed; without the cast a byte such as 0xC3 could give a
            // negative table index instead of 'C' and '3'.
            const auto byte = static_cast<unsigned char>(c);
            *out++ = '%';
            *out++ = kHexDigits[byte >> 4];
            *out++ = kHexDigits[byte & 0x0F];
        }
    }
    mUsed = static_cast<size_t>(out - data());
}

void UriParts::set_scheme(std::string_view scheme) { mScheme.assign(scheme); }

void UriParts::set_path(std::string_view path) {
    if (path.empty()) {
        mPath.clear();
        return;
    }
    ChunkBuffer buffer(path.size());
    if (path.substr(0, 2) == "//") {
        // Only this slash is written with a lower-case digit; stored ids carry it so.
        buffer.append("/%2f");
        path.remove_prefix(2);
    }
    // The rest follows the rewritten slashes: "//a b" ends as "/%2fa%20b".
    buffer.append_percent_encoded(path, true, false);
    mPath = buffer.str();
}

void UriParts::set_raw_path(std::string_view path) { mPath.assign(path); }

namespace {

// A query is read with ';' ending a parameter as '&' does, so a written key or value keeps no ';'
// unencoded: "n=Echo;Left" would be read back as the name "Echo".
void appendQueryComponent(ChunkBuffer &buffer, std::string_view bytes) {
    // The shared encoder keeps ';' for paths, so the text is cut at each one and "a;b" comes out
    // as "a%3Bb".
    size_t start = 0;
    for (size_t semicolon = bytes.find(';'); semicolon != std::string_view::npos; semicolon = bytes.find(';', start)) {
        buffer.append_percent_encoded(bytes.substr(start, semicolon - start), false, true);
        buffer.append("%3B");
        start = semicolon + 1;
    }
    buffer.append_percent_encoded(bytes.substr(start), false, true);
}

} // namespace

void UriParts::add_query_parameter(std::string_view key, std::string_view value) {
    ChunkBuffer buffer(key.size() + value.size() + 2);
    if (!mQuery.empty()) {
        buffer.append('&');
    }
    appendQueryComponent(buffer, key);
    if (!value.empty()) {
        buffer.append('=');
        appendQueryComponent(buffer, value);
    }
    mQuery += buffer.str();
}

// Nothing is escaped, so an '&', ';' or '=' inside the arguments acts as a delimiter when the
// query is read.
void UriParts::add_raw_query_parameter(std::string_view key, std::string_view value) {
    if (!mQuery.empty()) {
        mQuery += '&';
    }
    mQuery += key;
    if (!value.empty()) {
        mQuery += '=';
        mQuery += value;
    }
}

std::string UriParts::to_string() const {
    std::string text;
    // The 5 covers ':', "//", '?' and '#'.
    text.reserve(mScheme.size() + mAuthority.size() + mPath.size() + mQuery.size() + mFragment.size() + 5);
    if (!mScheme.empty()) {
        text += mScheme;
        text += ':';
    }
    if (mHasAuthority) {
        text += "//";
    }
    text += mAuthority;
    text += mPath;
    if (!mQuery.empty()) {
        text += '?';
        text += mQuery;
    }
    if (!mFragment.empty()) {
        text += '#';
        text += mFragment;
    }
    return text;
}

std::optional<std::string> percent_decode(std::string_view bytes) {
    try {
        // Only decoding errors become nullopt, as for "%4"; other exceptions, such as a failed
        // allocation, pass through.
        return network::detail::decode(bytes);
    } catch (const network::percent_decoding_error &) {
        return std::nullopt;
    }
}

} // namespace zorvant::string
