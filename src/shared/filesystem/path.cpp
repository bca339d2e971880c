/*
 * Splits, joins, compares, hashes and prints file paths kept as UTF-16 text. Grammar scans a text
 * for its root pieces and then steps from element to element by position; compare and hash_value
 * walk it directly, while path::iterator copies each element into a path of its own. The functions
 * that take a path apart build on the same positions. An iterator keeps a pointer to the path it
 * walks, so that path must outlive it and keep its text unchanged meanwhile.
 */
#include "shared/filesystem/path.h"

#include "diagnostics/log_line.h"
#include "diagnostics/outside_text.h"
#include "shared/string/utf_conversion.h"

#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include <cerrno>
#include <ostream>
#include <sstream>
#include <vector>

namespace zorvant::filesystem {

namespace {

constexpr char16_t kSeparator = u'/';
constexpr char16_t kDot = u'.';

bool isSeparator(char16_t unit) { return unit == kSeparator; }

bool isDot(const path::string_type &text) { return text.size() == 1 && text[0] == kDot; }
bool isDotDot(const path::string_type &text) { return text.size() == 2 && text[0] == kDot && text[1] == kDot; }

[[noreturn]] void throwCodecvt(const char *what) {
    throw boost::system::system_error(boost::system::error_code(EILSEQ, boost::system::generic_category()), what);
}

// The pieces of a text, found once, and the walk over its elements by position: a position is where
// an element starts (for the root directory its separator, for a trailing "." the last separator),
// and the text's size is the end. The element iterator, the hash and the comparison share it.
struct Grammar {
    static constexpr size_t npos = std::u16string_view::npos;

    // A view, not a copy: the text must outlive the Grammar and the elements taken from it.
    std::u16string_view text;
    size_t rootName = 0;
    size_t rootDirectory = npos;
    size_t relativeStart = 0;

    explicit Grammar(std::u16string_view t) : text(t) {
        // "//name": exactly two separators, then a name up to the next separator. "//" alone and
        // "///name" have no root name (the latter is a root directory followed by a name).
        if (t.size() >= 3 && isSeparator(t[0]) && isSeparator(t[1]) && !isSeparator(t[2])) {
            // "//srv/a" gives 5; "//srv", with no further separator, is all root name.
            const size_t end = t.find(kSeparator, 2);
            rootName = end == npos ? t.size() : end;
        }
        if (rootName < t.size() && isSeparator(t[rootName])) {
            rootDirectory = rootName;
        }
        // The whole run is skipped: "///a" has its root directory at 0 and its first name at 3.
        relativeStart = rootName;
        while (relativeStart < t.size() && isSeparator(t[relativeStart])) {
            ++relativeStart;
        }
    }

    bool hasRootDirectory() const { return rootDirectory != npos; }

    std::u16string_view elementAt(size_t position) const {
        if (position >= text.size()) {
            return {};
        }
        // Tested first, because a root name also starts with a separator and would be read as a
        // trailing "." below.
        if (position == 0 && rootName != 0) {
            return text.substr(0, rootName);
        }
        if (position == rootDirectory) {
            return u"/";
        }
        if (isSeparator(text[position])) {
            return u".";
        }
        const size_t end = text.find(kSeparator, position);
        return text.substr(position, end == npos ? npos : end - position);
    }

    // The position must be 0 or one that next gave, and below the text's size, since
    // text[position] is read unchecked.
    size_t next(size_t position) const {
        const size_t size = text.size();
        if (position == 0 && rootName != 0) {
            return hasRootDirectory() ? rootDirectory : size;
        }
        if (position == rootDirectory) {
            return relativeStart;
        }
        if (isSeparator(text[position])) {
            return size; // past the trailing "."
        }
        const size_t end = text.find(kSeparator, position);
        if (end == npos) {
            return size;
        }
        size_t following = end;
        while (following < size && isSeparator(text[following])) {
            ++following;
        }
        // A run that reaches the end leaves one more element, the "." on the last separator:
        // "a//b" goes from 0 to 3, but "a//" from 0 to 2 and only then to 3, its end.
        return following < size ? following : size - 1;
    }
};

// FNV-1a of each unit's low and high byte, '/' read as the bytes 0x5C and 0, mixed into the seed
// unit by unit; a zero unit ends the element.
void hashElement(std::u16string_view element, uint64_t &seed) {
    constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    constexpr uint64_t kPrime = 0x100000001b3ULL;
    for (const char16_t unit : element) {
        if (unit == 0) {
            break;
        }
        const uint64_t lo = unit == u'/' ? 0x5C : (unit & 0xFF);
        const uint64_t hi = unit == u'/' ? 0 : (unit >> 8);
        uint64_t h = ((lo ^ kOffsetBasis) * kPrime) ^ hi;
        h *= kPrime;
        hash_combine(seed, h);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Grammar

size_t path::rootNameLength() const noexcept { return Grammar(mText).rootName; }

std::optional<size_t> path::rootDirectoryPosition() const noexcept {
    const Grammar grammar(mText);
    return grammar.hasRootDirectory() ? std::optional<size_t>(grammar.rootDirectory) : std::nullopt;
}

size_t path::relativePathStart() const noexcept { return Grammar(mText).relativeStart; }

// Gives where a forward walk would find its last element, without walking: "a/b" gives 2, "a/b//"
// gives 4, "/" gives 0. An empty text gives 0 too, so callers test for it themselves.
size_t path::lastElementPosition() const noexcept {
    if (mText.empty()) {
        return 0;
    }
    const size_t relativeStart = relativePathStart();
    if (relativeStart >= mText.size()) {
        // Nothing but a root name and/or a root directory.
        const auto rootDirectory = rootDirectoryPosition();
        return rootDirectory ? *rootDirectory : 0;
    }
    if (isSeparator(mText.back())) {
        return mText.size() - 1; // the trailing "." element
    }
    const size_t separator = mText.rfind(kSeparator);
    return separator == string_type::npos ? 0 : separator + 1;
}

// ---------------------------------------------------------------------------------------------------
// Conversion

std::string path::u8string() const {
    // Checked first because to_display_utf8 uses the same conversion to replace bad units; a
    // replaced unit here would name a different file.
    if (!zorvant::string::is_valid_utf16(mText)) {
        throwCodecvt("boost::filesystem::path codecvt to string");
    }
    return string::utf16_to_utf8(mText);
}

path u8path(std::string_view text) {
    // One unit per byte is always enough: UTF-8 sequences of one to three bytes give one unit, and
    // four bytes give two.
    std::u16string converted(text.size(), u'\0');
    const char *in = text.data();
    char16_t *out = converted.data();
    const auto result =
        string::utf8_to_utf16_step(in, text.data() + text.size(), out, converted.data() + converted.size());
    if (result != string::ConversionResult::kOk) {
        throwCodecvt("boost::filesystem::path codecvt to wstring");
    }
    // out stands after the last unit written; a two-byte character gives one unit, so the spare
    // zeros are cut off.
    converted.resize(static_cast<size_t>(out - converted.data()));
    return path(std::move(converted));
}

path u8path(const char *text) { return u8path(std::string_view(text ? text : "")); }

std::string to_utf8(const path &p) { return p.u8string(); }

std::string to_display_utf8(const path &p) { return string::utf16_to_utf8(p.native()); }

// ---------------------------------------------------------------------------------------------------
// Joining and taking apart

path &path::operator/=(const path &right) {
    if (right.mText.empty()) {
        return *this;
    }
    // Without the copy, the separator pushed below would also change the right side: "a" joined to
    // itself would give "a/a/" instead of "a/a".
    if (this == &right) {
        const path copy = right;
        return *this /= copy;
    }
    if (!mText.empty() && !isSeparator(mText.back()) && !isSeparator(right.mText.front())) {
        mText.push_back(kSeparator);
    }
    mText += right.mText;
    return *this;
}

// Joins text, not elements: "a" and "b" give the single name "ab".
path &path::operator+=(const path &right) {
    mText += right.mText;
    return *this;
}

path operator/(const path &left, const path &right) {
    path result = left;
    result /= right;
    return result;
}

path path::root_name() const { return path(mText.substr(0, rootNameLength())); }

path path::root_directory() const {
    const auto position = rootDirectoryPosition();
    return position ? path(mText.substr(*position, 1)) : path();
}

// Keeps one separator of a run: "//srv//a" gives "//srv/", and "///a" gives "/".
path path::root_path() const {
    const auto position = rootDirectoryPosition();
    return path(mText.substr(0, position ? *position + 1 : rootNameLength()));
}

path path::relative_path() const { return path(mText.substr(std::min(relativePathStart(), mText.size()))); }

path path::parent_path() const {
    const size_t last = lastElementPosition();
    // Nothing stands before an element at 0, so "a", "/" and "//srv" have no parent.
    if (mText.empty() || last == 0) {
        return path();
    }
    const auto rootDirectory = rootDirectoryPosition();
    size_t end = last;
    // Drops the separators before the last element but keeps the root directory: "a//b" gives "a"
    // and "/a" gives "/". "a/b/" gives "a/b", as its last element is the trailing ".".
    while (end > 0 && isSeparator(mText[end - 1]) && !(rootDirectory && end - 1 == *rootDirectory)) {
        --end;
    }
    return path(mText.substr(0, end));
}

// The last element need not be a name: "/" gives "/" and "a/" gives ".".
path path::filename() const {
    if (mText.empty()) {
        return path();
    }
    return *iterator(this, lastElementPosition());
}

// stem and extension split the filename at its last dot, so joined they give it back: "a.tar.gz"
// is "a.tar" and ".gz", while ".trash" has an empty stem. "." and ".." are all stem.
path path::stem() const {
    path name = filename();
    if (isDot(name.mText) || isDotDot(name.mText)) {
        return name;
    }
    const size_t dot = name.mText.rfind(kDot);
    if (dot != string_type::npos) {
        name.mText.resize(dot);
    }
    return name;
}

path path::extension() const {
    const path name = filename();
    if (isDot(name.mText) || isDotDot(name.mText)) {
        return path();
    }
    const size_t dot = name.mText.rfind(kDot);
    return dot == string_type::npos ? path() : path(name.mText.substr(dot));
}

// parent_path is a prefix of the text, so its length is enough to cut by; "a/b.txt" becomes "a",
// with no separator left.
path &path::remove_filename() {
    mText.resize(parent_path().mText.size());
    return *this;
}

path &path::replace_extension(const path &newExtension) {
    // An extension is the end of the text itself, so it can be cut by length: "a/b.txt" with "md"
    // becomes "a/b.md".
    mText.resize(mText.size() - extension().mText.size());
    if (!newExtension.empty()) {
        if (newExtension.mText.front() != kDot) {
            mText.push_back(kDot);
        }
        mText += newExtension.mText;
    }
    return *this;
}

// Works on the text alone and does not ask the filesystem, so where a name is a symbolic link,
// removing it with its ".." can lead to another place.
path path::lexically_normal() const {
    if (mText.empty()) {
        return *this;
    }
    string_type result = mText.substr(0, rootNameLength());
    const bool hasRootDirectory = has_root_directory();
    if (hasRootDirectory) {
        result.push_back(kSeparator);
    }
    std::vector<string_type> names;
    bool lastWasDot = false;
    // Starts after the root, already copied to the result, so ".." cannot remove it: "/.." stays
    // "/..".
    for (auto it = iterator(this, relativePathStart()); it != end(); ++it) {
        const string_type &element = it->native();
        lastWasDot = isDot(element);
        if (lastWasDot) {
            continue;
        }
        // In "a/../../b" the first ".." removes a, the second finds no name left and is kept,
        // giving "../b".
        if (isDotDot(element) && !names.empty() && !isDotDot(names.back())) {
            names.pop_back();
            continue;
        }
        names.push_back(element);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0) {
            result.push_back(kSeparator);
        }
        result += names[i];
    }
    // "a/" becomes "a/." and "a/.." becomes ".", but "/" stays as it is because its result is not
    // empty.
    if (lastWasDot || (names.empty() && result.empty())) {
        if (!result.empty() && !isSeparator(result.back())) {
            result.push_back(kSeparator);
        }
        result.push_back(kDot);
    }
    return path(std::move(result));
}

// Climbs out of what is left of the base, then goes down what is left of this path: "/a/d" against
// "/a/b/c" shares "/" and "a", leaves two names in the base and gives "../../d". Neither path is
// normalised first.
path path::lexically_relative(const path &base) const {
    auto first = begin();
    const auto last = end();
    auto baseFirst = base.begin();
    const auto baseLast = base.end();
    const auto start = first;
    const auto baseStart = baseFirst;
    while (first != last && baseFirst != baseLast && first->mText == baseFirst->mText) {
        ++first;
        ++baseFirst;
    }
    // No shared first element, as with "/a" and "b", means no relative path, told by an empty
    // result.
    if (first == start && baseFirst == baseStart) {
        return path();
    }
    if (first == last && baseFirst == baseLast) {
        return path(u".");
    }
    // Each name left in the base needs one "..", and a ".." there takes one back: "b/../c" counts
    // 1 - 1 + 1 = 1.
    std::ptrdiff_t count = 0;
    for (; baseFirst != baseLast; ++baseFirst) {
        if (isDotDot(baseFirst->mText)) {
            --count;
        } else if (!baseFirst->mText.empty() && !isDot(baseFirst->mText)) {
            ++count;
        }
    }
    // The base climbs above the shared part, as in "a" against "a/..", and no count of ".." leads
    // back down.
    if (count < 0) {
        return path();
    }
    if (count == 0 && (first == last || first->empty())) {
        return path(u".");
    }
    path result;
    for (; count > 0; --count) {
        result /= path(u"..");
    }
    for (; first != last; ++first) {
        result /= *first;
    }
    return result;
}

// Going by elements makes "a//b" equal to "a/b" and "a/" equal to "a/.". It also puts "a/b" before
// "a-b", although '-' is below '/'. A path that runs out first is the smaller.
int path::compare(const path &other) const noexcept {
    const Grammar a(mText);
    const Grammar b(other.mText);
    size_t aPosition = 0;
    size_t bPosition = 0;
    for (; aPosition < a.text.size() && bPosition < b.text.size();
         aPosition = a.next(aPosition), bPosition = b.next(bPosition)) {
        const int order = a.elementAt(aPosition).compare(b.elementAt(bPosition));
        if (order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    const bool aDone = aPosition >= a.text.size();
    const bool bDone = bPosition >= b.text.size();
    if (aDone && bDone) {
        return 0;
    }
    return aDone ? -1 : 1;
}

// ---------------------------------------------------------------------------------------------------
// Element iteration

path::iterator path::begin() const { return iterator(this, 0); }
path::iterator path::end() const { return iterator(this, mText.size()); }
path::reverse_iterator path::rbegin() const { return reverse_iterator(end()); }
path::reverse_iterator path::rend() const { return reverse_iterator(begin()); }

path::iterator::iterator(const path *walked, size_t position) : mPath(walked), mPosition(position) { refresh(); }

// At the end the element becomes an empty path. Moving the iterator overwrites mElement, so a
// reference taken from it before then shows the new element.
void path::iterator::refresh() { mElement = path(Grammar(mPath->mText).elementAt(mPosition)); }

path::iterator &path::iterator::operator++() {
    mPosition = Grammar(mPath->mText).next(mPosition);
    refresh();
    return *this;
}

path::iterator &path::iterator::operator--() {
    const string_type &text = mPath->mText;
    const size_t size = text.size();
    const size_t rootName = mPath->rootNameLength();
    const auto rootDirectory = mPath->rootDirectoryPosition();
    const size_t relativeStart = mPath->relativePathStart();
    if (mPosition >= size) {
        mPosition = mPath->lastElementPosition();
    } else if (rootDirectory && mPosition == *rootDirectory) {
        mPosition = 0;
    } else if (mPosition == relativeStart) {
        mPosition = rootDirectory ? *rootDirectory : 0;
    } else {
        // A name or the trailing ".": the previous name starts after the separator before it.
        size_t end = mPosition;
        // From 3 in "a//b", end goes back over both separators to 1, then start to 0. Stopping at
        // relativeStart keeps the root out of the name.
        while (end > relativeStart && isSeparator(text[end - 1])) {
            --end;
        }
        size_t start = end;
        while (start > relativeStart && !isSeparator(text[start - 1])) {
            --start;
        }
        mPosition = start;
    }
    (void)rootName;
    refresh();
    return *this;
}

// The position is one past the element meant, so a copy is stepped back to read it. The element is
// kept in mCached because a reference into the copy would dangle on return.
const path &path::reverse_iterator::operator*() const {
    if (!mCached) {
        iterator before = mIterator;
        --before;
        mCached = *before;
    }
    return *mCached;
}

// ---------------------------------------------------------------------------------------------------
// Pieces and hashing

std::u16string root_name_string(const path &p) { return p.root_name().native(); }
std::u16string relative_path_string(const path &p) { return p.relative_path().native(); }

void hash_combine(uint64_t &seed, uint64_t v) { seed ^= v + 0x9e3779b9ULL + (seed << 6) + (seed >> 2); }

namespace detail {

// The seed carries on from the caller's value; a whole path walked from seed 0 gives the same
// result as hash_value.
uint64_t path_hash(path::iterator first, path::iterator last, uint64_t seed) {
    for (; first != last; ++first) {
        hashElement(first->native(), seed);
    }
    return seed;
}

// Built on the first call, so it can also be used while other static objects are being
// initialised.
const path &trash_folder_suffix() {
    static const path suffix = u8path("/.trash");
    return suffix;
}

} // namespace detail

uint64_t hash_value(const path &p) {
    // The rule of detail::path_hash, walked over views of the text rather than element copies.
    const Grammar grammar(p.native());
    uint64_t seed = 0;
    for (size_t position = 0; position < grammar.text.size(); position = grammar.next(position)) {
        hashElement(grammar.elementAt(position), seed);
    }
    return seed;
}

// Uses the display conversion so that a path with an unpaired surrogate can still be logged
// instead of throwing.
std::ostream &operator<<(std::ostream &stream, const path &p) {
    // A file name is outside text: a line end in it would start a forged log line.
    return stream << '"' << logging::escapeOutsideText(to_display_utf8(p)) << '"';
}

logging::LogLine &operator<<(logging::LogLine &line, const path &p) { return line.appendStreamed(p); }

} // namespace zorvant::filesystem

// Throws for an unpaired surrogate, as u8string does, while SPathToWString copies the units
// unchecked.
std::string SPathToGenericUtf8(const zorvant::filesystem::path &p) { return p.u8string(); }
std::u16string SPathToWString(const zorvant::filesystem::path &p) { return p.native(); }
