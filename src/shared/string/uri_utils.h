#pragma once
// Building URIs from parts, and percent-encoding and -decoding of byte strings (UTF-8 in
// std::string, not TString). The system's own identifiers (the "device:" ids of the library front
// end, the library's browser place ids) are assembled here and read back with network::uri
// (uri.h); both sides must keep to the same encoding, which stored ids depend on.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvant::string {

// The byte buffer in which encoded texts are assembled: 64 bytes inline, a heap block once more
// is needed. The capacity is always a multiple of kChunkSize.
class ChunkBuffer {
public:
    static constexpr size_t kChunkSize = 64;

    ChunkBuffer() = default;
    // Starts with room for `expectedSize` bytes: (expectedSize rounded down to a multiple of 64) + 64.
    explicit ChunkBuffer(size_t expectedSize);
    ChunkBuffer(const ChunkBuffer &) = delete;
    ChunkBuffer &operator=(const ChunkBuffer &) = delete;

    // Makes room for `n` more bytes. A size that cannot be held ends the process (ZRV_ASSERT).
    void reserve(size_t n);
    void append(char byte);
    void append(std::string_view bytes);
    // Keeps letters, digits, ! $ ' ( ) * + , - . : ; _ ~ @ and '/', and '?' and '=' unless asked
    // to encode them; every other byte becomes '%' and two upper-case hexadecimal digits.
    void append_percent_encoded(std::string_view bytes, bool encodeQuestionMark, bool encodeEquals);

    std::string str() const { return std::string(data(), mUsed); }
    size_t size() const { return mUsed; }
    size_t capacity() const { return mCapacity; }

private:
    const char *data() const { return mHeap ? mHeap.get() : mInline; }
    char *data() { return mHeap ? mHeap.get() : mInline; }

    size_t mCapacity = kChunkSize;
    char mInline[kChunkSize] = {};
    size_t mUsed = 0;
    std::unique_ptr<char[]> mHeap;
};

// A URI under construction.
struct UriParts {
    std::string mScheme;    // without ':'
    std::string mAuthority; // without the leading "//"
    std::string mPath;      // already encoded
    std::string mQuery;     // without '?', parameters joined by '&'
    std::string mFragment;  // without '#'
    bool mHasAuthority = false;

    void set_scheme(std::string_view scheme);
    // Encodes '?' and keeps '='. A path beginning with "//" is written "/%2f..." so that it
    // cannot be read back as an authority.
    void set_path(std::string_view path);
    void set_raw_path(std::string_view path);
    // Appends "key=value" ('&' first when the query is not empty; no '=' for an empty value),
    // encoding '=' and ';' (both end a key or value when the query is read) and keeping '?'.
    void add_query_parameter(std::string_view key, std::string_view value);
    void add_raw_query_parameter(std::string_view key, std::string_view value);

    std::string to_string() const;
};

// The decoded bytes, or nothing when a '%' is not followed by two hexadecimal digits. '+' stays '+'.
std::optional<std::string> percent_decode(std::string_view bytes);

} // namespace zorvant::string
