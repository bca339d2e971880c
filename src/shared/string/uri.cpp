#include "shared/string/uri.h"

#include "platform/hex_digits.h"

// How this grammar differs from RFC 3986, on purpose (stored ids were written and read this way):
// - a ':' before the first '/' ends a scheme even after '?' or '#', so "a?b:c" fails;
// - the first character of a rootless path and the one behind a single leading '/' are not checked;
// - host names and bracketed hosts are not validated;
// - without user information the last ':' of the authority separates the port, whose characters
//   are checked only for their number; ports above 65534 fail;
// - a port after user information or a bracketed host must be followed by '/' or the end;
// - "scheme://" with nothing behind it fails, while an empty host followed by a path is accepted;
// - leading and trailing white space is dropped before parsing.

namespace network {
namespace {

constexpr uint32_t kMaxPort = 65534;

// The "C" locale classes, independent of the process locale.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }
bool isHexDigit(char c) { return zorvant::platform::is_hex_digit(static_cast<unsigned char>(c)); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isUnreserved(char c) { return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool isSubDelim(char c) {
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

// A pct-encoded triplet at text[i].
bool isPercentEncoded(std::string_view text, size_t i) {
    return text[i] == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
}

// Length of the pchar at text[i] (3 for a pct-encoded triplet), or 0 when there is none.
size_t pcharLength(std::string_view text, size_t i) {
    const char c = text[i];
    if (c == '%') {
        return isPercentEncoded(text, i) ? 3 : 0;
    }
    return (isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@') ? 1 : 0;
}

// The number read from the leading decimal digits, saturated far above any port.
uint32_t leadingNumber(std::string_view digits) {
    uint32_t value = 0;
    for (const char c : digits) {
        if (!isDigit(c)) {
            break;
        }
        value = value > kMaxPort ? value : value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value;
}

// Only called for a hexadecimal digit.
int hexValue(char c) { return zorvant::platform::hex_digit_value(static_cast<unsigned char>(c)); }

class Parser {
public:
    Parser(std::string_view text, uri::Part (&parts)[uri::kPartCount]) : mText(text), mParts(parts) {}

    bool run() {
        if (mText.empty()) {
            return false;
        }
        size_t i = 0;
        if (!parseScheme(i)) {
            return false;
        }
        return parseHierarchy(i);
    }

private:
    void set(uri::PartIndex index, size_t begin, size_t end) { mParts[index] = {begin, end, true}; }
    size_t size() const { return mText.size(); }

    bool parseScheme(size_t &i) {
        size_t colon = 0;
        while (colon < size() && mText[colon] != ':' && mText[colon] != '/') {
            ++colon;
        }
        if (colon == size() || mText[colon] != ':') {
            return true; // no scheme: parse from the first character
        }
        if (colon == 0 || !isAlpha(mText[0])) {
            return false;
        }
        for (size_t k = 1; k < colon; ++k) {
            const char c = mText[k];
            if (!isAlnum(c) && c != '+' && c != '-' && c != '.') {
                return false;
            }
        }
        set(uri::kScheme, 0, colon);
        i = colon + 1;
        return true;
    }

    bool parseHierarchy(size_t i) {
        if (i == size()) {
            return true; // right behind a scheme: no path
        }
        if (mText[i] != '/') {
            return parsePath(i, i + 1); // first character of a rootless path, not checked
        }
        if (i + 1 == size()) {
            set(uri::kPath, i, size());
            return true;
        }
        if (mText[i + 1] != '/') {
            return parsePath(i, i + 2); // the character behind a single '/' is not checked
        }
        return parseAuthority(i + 2);
    }

    bool parseAuthority(size_t start) {
        if (start < size() && (mText[start] == '@' || mText[start] == ':')) {
            return false;
        }
        size_t lastColon = std::string_view::npos;
        for (size_t i = start; i < size(); ++i) {
            const char c = mText[i];
            if (c == '@') {
                if (!checkUserInfo(start, i)) {
                    return false;
                }
                set(uri::kUserInfo, start, i);
                if (i + 1 < size() && mText[i + 1] == '[') {
                    return parseBracketedHost(i + 1);
                }
                return parseHost(i + 1, i + 1);
            }
            if (c == '[') {
                return parseBracketedHost(i);
            }
            if (c == ':') {
                lastColon = i;
            } else if (c == '/' || c == '?' || c == '#') {
                if (!splitHostAndPort(start, lastColon, i)) {
                    return false;
                }
                return afterHost(i);
            }
        }
        if (start == size()) {
            return false; // "scheme://" and nothing else
        }
        if (!splitHostAndPort(start, lastColon, size())) {
            return false;
        }
        set(uri::kPath, size(), size());
        return true;
    }

    bool checkUserInfo(size_t begin, size_t end) const {
        for (size_t i = begin; i < end;) {
            const char c = mText[i];
            if (isUnreserved(c) || isSubDelim(c) || c == ':') {
                ++i;
            } else if (c == '%' && i + 2 < end && isHexDigit(mText[i + 1]) && isHexDigit(mText[i + 2])) {
                i += 3;
            } else {
                return false;
            }
        }
        return true;
    }

    bool splitHostAndPort(size_t start, size_t lastColon, size_t end) {
        if (lastColon == std::string_view::npos) {
            set(uri::kHost, start, end);
            return true;
        }
        set(uri::kHost, start, lastColon);
        set(uri::kPort, lastColon + 1, end);
        return leadingNumber(mText.substr(lastColon + 1, end - lastColon - 1)) <= kMaxPort;
    }

    // The character at i ended a host or port: '/' begins the path, '?' and '#' an empty path and
    // the query or fragment.
    bool afterHost(size_t i) {
        const char c = mText[i];
        if (c == '/') {
            return parsePath(i, i);
        }
        set(uri::kPath, i, i);
        return c == '?' ? parseQuery(i + 1) : parseFragment(i + 1);
    }

    // The host state; `begin` is where the host starts and `i` where reading goes on.
    bool parseHost(size_t begin, size_t i) {
        if (i == begin && i < size() && mText[i] == ':') {
            return false;
        }
        for (; i < size(); ++i) {
            const char c = mText[i];
            if (c == ':') {
                set(uri::kHost, begin, i);
                return parsePort(i + 1);
            }
            if (c == '/' || c == '?' || c == '#') {
                set(uri::kHost, begin, i);
                return afterHost(i);
            }
        }
        if (begin == size()) {
            return false;
        }
        set(uri::kHost, begin, size());
        set(uri::kPath, size(), size());
        return true;
    }

    bool parseBracketedHost(size_t begin) {
        const size_t close = mText.find(']', begin + 1);
        if (close == std::string_view::npos) {
            set(uri::kHost, begin, size());
            set(uri::kPath, size(), size());
            return true;
        }
        // Behind ']' the host state decides; the host keeps both brackets.
        return parseHost(begin, close + 1);
    }

    bool parsePort(size_t begin) {
        size_t i = begin;
        while (i < size() && isDigit(mText[i])) {
            ++i;
        }
        set(uri::kPort, begin, i);
        if (leadingNumber(mText.substr(begin, i - begin)) > kMaxPort) {
            return false;
        }
        if (i == size()) {
            set(uri::kPath, size(), size());
            return true;
        }
        return mText[i] == '/' && parsePath(i, i);
    }

    // The path starts at `begin`; checking starts at `i`.
    bool parsePath(size_t begin, size_t i) {
        while (i < size()) {
            const char c = mText[i];
            if (c == '?') {
                set(uri::kPath, begin, i);
                return parseQuery(i + 1);
            }
            if (c == '#') {
                set(uri::kPath, begin, i);
                return parseFragment(i + 1);
            }
            if (c == '/') {
                ++i;
                continue;
            }
            const size_t length = pcharLength(mText, i);
            if (length == 0) {
                return false;
            }
            i += length;
        }
        set(uri::kPath, begin, size());
        return true;
    }

    bool parseQuery(size_t begin) {
        size_t i = begin;
        while (i < size()) {
            const char c = mText[i];
            if (c == '#') {
                set(uri::kQuery, begin, i);
                return parseFragment(i + 1);
            }
            if (c == '?' || c == '/') {
                ++i;
                continue;
            }
            const size_t length = pcharLength(mText, i);
            if (length == 0) {
                return false;
            }
            i += length;
        }
        set(uri::kQuery, begin, size());
        return true;
    }

    bool parseFragment(size_t begin) {
        size_t i = begin;
        while (i < size()) {
            const char c = mText[i];
            if (c == '?' || c == '/') {
                ++i;
                continue;
            }
            const size_t length = pcharLength(mText, i);
            if (length == 0) {
                return false;
            }
            i += length;
        }
        set(uri::kFragment, begin, size());
        return true;
    }

    std::string_view mText;
    uri::Part (&mParts)[uri::kPartCount];
};

} // namespace

const char *uri_category_impl::name() const noexcept { return "uri_error"; }

std::string uri_category_impl::message(int value) const {
    switch (static_cast<uri_error>(value)) {
    case uri_error::invalid_syntax:
        return "Unable to parse URI string.";
    case uri_error::not_enough_input:
        return "Percent decoding: Not enough input.";
    case uri_error::non_hex_input:
        return "Percent decoding: Non-hex input.";
    case uri_error::conversion_failed:
        return "Percent decoding: Conversion failed.";
    }
    return "Unknown URI error.";
}

const std::error_category &uri_category() {
    static const uri_category_impl category;
    return category;
}

std::error_code make_error_code(uri_error error) { return {static_cast<int>(error), uri_category()}; }

uri::uri(const char *first, const char *last, std::error_code &error)
    : uri(std::string_view(first, static_cast<size_t>(last - first)), error) {}

uri::uri(string_view text, std::error_code &error) {
    if (initialize(text)) {
        error.clear();
    } else {
        error = make_error_code(uri_error::invalid_syntax);
    }
}

bool uri::initialize(string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    mText.assign(text.substr(begin, end - begin));
    for (Part &p : mParts) {
        p = Part();
    }
    if (mText.empty()) {
        return true;
    }
    return detail::parse(mText, mParts);
}

uri::query_iterator uri::query_begin() const {
    if (!has_query() || query().empty()) {
        return {};
    }
    return query_iterator(query());
}

uri::query_iterator::query_iterator(string_view query) : mAtEnd(false), mRest(query) { readParameter(); }

void uri::query_iterator::readParameter() {
    const size_t separator = mRest.find_first_of("&;");
    const string_view parameter = mRest.substr(0, separator);
    const size_t equals = parameter.find('=');
    if (equals == string_view::npos) {
        mParameter = {parameter, string_view()};
    } else {
        mParameter = {parameter.substr(0, equals), parameter.substr(equals + 1)};
    }
}

uri::query_iterator &uri::query_iterator::operator++() {
    if (mAtEnd) {
        return *this;
    }
    const size_t separator = mRest.find_first_of("&;");
    if (separator == string_view::npos || separator + 1 == mRest.size()) {
        *this = query_iterator();
        return *this;
    }
    mRest.remove_prefix(separator + 1);
    readParameter();
    return *this;
}

uri::query_iterator uri::query_iterator::operator++(int) {
    query_iterator before = *this;
    ++*this;
    return before;
}

bool uri::query_iterator::operator==(const query_iterator &other) const {
    if (mAtEnd || other.mAtEnd) {
        return mAtEnd == other.mAtEnd;
    }
    return mRest.data() == other.mRest.data() && mRest.size() == other.mRest.size();
}

namespace detail {

std::string decode(std::string_view bytes) {
    std::string decoded;
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '%') {
            decoded.push_back(c);
            continue;
        }
        if (bytes.size() - i < 3) {
            throw percent_decoding_error(uri_error::not_enough_input);
        }
        if (!isHexDigit(bytes[i + 1]) || !isHexDigit(bytes[i + 2])) {
            throw percent_decoding_error(uri_error::non_hex_input);
        }
        decoded.push_back(static_cast<char>(hexValue(bytes[i + 1]) * 16 + hexValue(bytes[i + 2])));
        i += 2;
    }
    return decoded;
}

bool parse(std::string_view text, uri::Part (&parts)[uri::kPartCount]) {
    for (uri::Part &p : parts) {
        p = uri::Part();
    }
    return Parser(text, parts).run();
}

} // namespace detail

} // namespace network
