#pragma once
// The path type of the whole system: every file operation, directory walk, stream device, virtual
// filesystem and log line that names a file takes and returns it.
//
// A path holds its text as UTF-16 exactly as it was given (no normalisation) and is converted to
// UTF-8 only where it meets the operating system. The grammar is POSIX with the rules of
// Boost.Filesystem version 3: '/' is the only separator (a backslash is an ordinary character), a
// root name is two separators followed by a name ("//server", "//<mem>", the latter marking a
// virtual filesystem root), the root directory is the separator after it or at the start, and a
// text that ends in a separator after a name has "." as its last element.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace zorvant::logging {
class LogLine;
}

namespace zorvant::filesystem {

class path {
public:
    using value_type = char16_t;
    using string_type = std::u16string;
    static constexpr value_type preferred_separator = u'/';

    class iterator;
    class reverse_iterator;
    using const_iterator = iterator;

    path() = default;
    path(const char16_t *text) : mText(text ? text : u"") {}
    path(string_type text) : mText(std::move(text)) {}
    path(std::u16string_view text) : mText(text) {}
    path(const char16_t *first, const char16_t *last) : mText(first, last) {}

    const string_type &native() const noexcept { return mText; }
    const char16_t *c_str() const noexcept { return mText.c_str(); }
    bool empty() const noexcept { return mText.empty(); }
    void clear() noexcept { mText.clear(); }
    void swap(path &other) noexcept { mText.swap(other.mText); }

    // The text as UTF-8. A text that is not valid UTF-16 (an unpaired surrogate) cannot name a file
    // and throws boost::system::system_error "boost::filesystem::path codecvt to string".
    std::string u8string() const;

    // Version-3 append: a separator is put between unless either side is empty, the left side ends
    // in a separator or the right side begins with one; the right text is appended unchanged.
    path &operator/=(const path &right);
    // Concatenation: the right text appended without a separator.
    path &operator+=(const path &right);

    path root_name() const;
    path root_directory() const;
    path root_path() const;
    path relative_path() const;
    path parent_path() const;
    path filename() const;
    path stem() const;
    path extension() const;

    bool has_root_name() const { return rootNameLength() != 0; }
    bool has_root_directory() const { return rootDirectoryPosition().has_value(); }
    bool has_root_path() const { return has_root_name() || has_root_directory(); }
    bool has_relative_path() const { return !relative_path().empty(); }
    bool has_parent_path() const { return !parent_path().empty(); }
    bool has_filename() const { return !mText.empty(); }
    bool has_stem() const { return !stem().empty(); }
    bool has_extension() const { return !extension().empty(); }
    // POSIX: a path is absolute when it has a root directory.
    bool is_absolute() const { return has_root_directory(); }
    bool is_relative() const { return !is_absolute(); }

    // Cuts the text where parent_path() ends.
    path &remove_filename();
    // Replaces the extension (dot included) with the given one; an empty one just removes it.
    path &replace_extension(const path &extension = path());

    // "." elements dropped, ".." removing the name before it (kept when there is none or it is ".."
    // itself), names joined with '/', and a final "." when the text ended in a separator or a "."
    // after a name, or when everything cancelled out. The empty path stays empty.
    path lexically_normal() const;
    // The standard library's lexically relative path, elements compared exactly.
    path lexically_relative(const path &base) const;

    // Three-way comparison element by element, each unit as an unsigned 16-bit value; -1, 0 or 1.
    int compare(const path &other) const noexcept;

    iterator begin() const;
    iterator end() const;
    reverse_iterator rbegin() const;
    reverse_iterator rend() const;

private:
    friend class iterator;

    size_t rootNameLength() const noexcept;
    std::optional<size_t> rootDirectoryPosition() const noexcept;
    // Start of the relative path: after the root name and the run of separators after it.
    size_t relativePathStart() const noexcept;
    // Position of the last element (for a trailing "." element: the trailing separator).
    size_t lastElementPosition() const noexcept;

    string_type mText;
};

// Element iterator: the root name, then the root directory as "/", then each name; a text that ends
// in a separator after a name yields a last element ".". Two iterators are equal when they walk the
// same path object and stand at the same position.
class path::iterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = path;
    using difference_type = std::ptrdiff_t;
    using pointer = const path *;
    using reference = const path &;

    iterator() = default;

    reference operator*() const { return mElement; }
    pointer operator->() const { return &mElement; }
    iterator &operator++();
    iterator operator++(int) {
        iterator copy = *this;
        ++*this;
        return copy;
    }
    iterator &operator--();
    iterator operator--(int) {
        iterator copy = *this;
        --*this;
        return copy;
    }
    bool operator==(const iterator &other) const { return mPath == other.mPath && mPosition == other.mPosition; }
    bool operator!=(const iterator &other) const { return !(*this == other); }

private:
    friend class path;
    iterator(const path *walked, size_t position);
    void refresh();

    const path *mPath = nullptr;
    size_t mPosition = 0; // the text's size at the end
    path mElement;
};

class path::reverse_iterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = path;
    using difference_type = std::ptrdiff_t;
    using pointer = const path *;
    using reference = const path &;

    reverse_iterator() = default;
    explicit reverse_iterator(iterator position) : mIterator(position) {}

    reference operator*() const;
    pointer operator->() const { return &**this; }
    reverse_iterator &operator++() {
        --mIterator;
        mCached.reset();
        return *this;
    }
    reverse_iterator &operator--() {
        ++mIterator;
        mCached.reset();
        return *this;
    }
    bool operator==(const reverse_iterator &other) const { return mIterator == other.mIterator; }
    bool operator!=(const reverse_iterator &other) const { return !(*this == other); }

private:
    iterator mIterator;
    // The element before mIterator once it has been read.
    mutable std::optional<path> mCached;
};

inline bool operator==(const path &a, const path &b) { return a.compare(b) == 0; }
inline bool operator!=(const path &a, const path &b) { return a.compare(b) != 0; }
inline bool operator<(const path &a, const path &b) { return a.compare(b) < 0; }

path operator/(const path &left, const path &right);

// A path from NUL-terminated UTF-8; text that is not valid UTF-8 throws boost::system::system_error
// "boost::filesystem::path codecvt to wstring", so that no other file than the one meant is named.
path u8path(const char *text);
path u8path(std::string_view text);
// The same conversion as path::u8string.
std::string to_utf8(const path &p);
// Like to_utf8, but never throws: units that are not valid UTF-16 become U+FFFD. For messages only.
std::string to_display_utf8(const path &p);

std::u16string root_name_string(const path &p);
std::u16string relative_path_string(const path &p);

// seed = seed ^ (v + 0x9e3779b9 + (seed << 6) + (seed >> 2)), the 32-bit constant zero-extended.
void hash_combine(uint64_t &seed, uint64_t v);
// Paths that compare equal hash equal.
uint64_t hash_value(const path &p);

struct path_hasher {
    size_t operator()(const path &p) const noexcept { return static_cast<size_t>(hash_value(p)); }
};
struct path_equal_to {
    bool operator()(const path &a, const path &b) const noexcept { return a.compare(b) == 0; }
};

namespace detail {
// FNV-1a of each unit's low and high byte ('/' read as 0x5C, 0), mixed into the seed per unit.
uint64_t path_hash(path::iterator first, path::iterator last, uint64_t seed);
// "/.trash", where the in-memory filesystem keeps its trash below its root.
const path &trash_folder_suffix();
} // namespace detail

// The path as UTF-8 between double quotes, escaped as every text from outside is in log lines
// (diagnostics/outside_text.h): '&' put before every '"' and '&' inside and every control character
// (C0, DEL, C1) written as "&x" and two upper-case hexadecimal digits.
std::ostream &operator<<(std::ostream &stream, const path &p);
// Log lines write a path the same way.
logging::LogLine &operator<<(logging::LogLine &line, const path &p);

} // namespace zorvant::filesystem

template <> struct std::hash<zorvant::filesystem::path> {
    size_t operator()(const zorvant::filesystem::path &p) const noexcept {
        return static_cast<size_t>(zorvant::filesystem::hash_value(p));
    }
};

// The framework's conversions. There is no backslash separator on this platform, so the generic
// form is the text itself.
std::string SPathToGenericUtf8(const zorvant::filesystem::path &p);
std::u16string SPathToWString(const zorvant::filesystem::path &p);
