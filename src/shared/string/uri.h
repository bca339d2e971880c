#pragma once
// network::uri holds one URI as text and splits it into scheme, user information, host, port,
// path, query and fragment without copying them. It reads the system's own identifiers (the
// "device:" ids of the library front end, the browser place ids), so the grammar is RFC 3986 in
// outline only, with the differences listed in uri.cpp; nothing is normalised. Building URIs and
// percent-encoding live in uri_utils.h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace network {

enum class uri_error : int {
    invalid_syntax = 1,
    not_enough_input = 10,
    non_hex_input = 11,
    conversion_failed = 12,
};

class uri_category_impl : public std::error_category {
public:
    const char *name() const noexcept override;
    std::string message(int value) const override;
};

// The process-wide category object ("uri_error").
const std::error_category &uri_category();
std::error_code make_error_code(uri_error error);

class uri_syntax_error : public std::system_error {
public:
    explicit uri_syntax_error(const std::error_code &code) : std::system_error(code) {}
};

class uri_builder_error : public std::system_error {
public:
    explicit uri_builder_error(const std::error_code &code) : std::system_error(code) {}
};

class percent_decoding_error : public std::system_error {
public:
    explicit percent_decoding_error(uri_error error) : std::system_error(make_error_code(error)) {}
};

class uri {
public:
    using string_view = std::string_view;

    // Walks the query parameter by parameter; parameters are separated by '&' or ';'.
    class query_iterator {
    public:
        using value_type = std::pair<string_view, string_view>; // key, value
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type *;
        using reference = const value_type &;
        using iterator_category = std::forward_iterator_tag;

        query_iterator() = default; // the end iterator
        explicit query_iterator(string_view query);

        reference operator*() const { return mParameter; }
        pointer operator->() const { return &mParameter; }
        query_iterator &operator++();
        query_iterator operator++(int);
        bool operator==(const query_iterator &other) const;

    private:
        void readParameter();

        bool mAtEnd = true;
        string_view mRest;
        value_type mParameter;
    };

    uri() = default;
    // On failure `error` is value 1 of the URI category and the parts must not be used.
    uri(const char *first, const char *last, std::error_code &error);
    uri(string_view text, std::error_code &error);

    // Drops leading and trailing white space and parses the rest; an empty rest is a valid URI
    // without parts.
    bool initialize(string_view text);

    const std::string &string() const { return mText; }
    string_view view() const { return mText; }
    bool empty() const { return mText.empty(); }

    string_view scheme() const { return part(kScheme); }
    string_view user_info() const { return part(kUserInfo); }
    string_view host() const { return part(kHost); }
    string_view port() const { return part(kPort); }
    string_view path() const { return part(kPath); }
    string_view query() const { return part(kQuery); }
    string_view fragment() const { return part(kFragment); }

    bool has_scheme() const { return mParts[kScheme].present; }
    bool has_user_info() const { return mParts[kUserInfo].present; }
    bool has_host() const { return mParts[kHost].present; }
    bool has_port() const { return mParts[kPort].present; }
    bool has_path() const { return mParts[kPath].present; }
    bool has_query() const { return mParts[kQuery].present; }
    bool has_fragment() const { return mParts[kFragment].present; }

    query_iterator query_begin() const;
    query_iterator query_end() const { return {}; }

    enum PartIndex { kScheme, kUserInfo, kHost, kPort, kPath, kQuery, kFragment, kPartCount };

    // Where a part lies in the text. Offsets rather than pointers, so copies and moves keep their
    // parts pointing into their own text.
    struct Part {
        size_t begin = 0;
        size_t end = 0;
        bool present = false;
    };

private:
    string_view part(PartIndex index) const {
        const Part &p = mParts[index];
        return p.present ? string_view(mText).substr(p.begin, p.end - p.begin) : string_view();
    }

    std::string mText;
    Part mParts[kPartCount];
};

namespace detail {

// Percent-decodes the bytes; throws percent_decoding_error with not_enough_input when fewer than
// two characters follow a '%', with non_hex_input when one of them is not a hexadecimal digit.
std::string decode(std::string_view bytes);

// Parses `text` (already trimmed, not empty) into `parts`; false when it is not a URI.
bool parse(std::string_view text, uri::Part (&parts)[uri::kPartCount]);

} // namespace detail

} // namespace network

namespace std {
template <> struct is_error_code_enum<network::uri_error> : true_type {};
} // namespace std
