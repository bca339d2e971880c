/*
 * Takes an address apart into decoded parts and puts it together again. SParseUrl cuts first and
 * decodes each part afterwards, so an encoded separator cannot be mistaken for a real one, and
 * SComposeUrl encodes the separators that would move a cut. The query is the exception: it stays
 * encoded both ways. TUrl keeps the parts and two flags on top of these functions, and failures
 * leave as a TException with a "TUri" text.
 */
#include "library/TUrl.h"

#include "platform/hex_digits.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"

#include <string>
#include <string_view>

namespace {

// The English wording of the "TUri" texts while no language has given them one.
TText SUrlText(const TText &registered) {
    // A text that a language has supplied wins; the English wording is only the fallback.
    if (!registered.Text().IsEmpty())
        return registered;
    const char16_t *wording = u"";
    // The texts are told apart by address, so the registered object itself must be passed: a copy
    // would match none and get an empty wording.
    if (&registered == &NTexts::TUri::sErrorInvalidURIEmptyScheme)
        wording = u"Invalid URI: the scheme is empty.";
    else if (&registered == &NTexts::TUri::sErrorInvalidURIBrokenEncoding)
        wording = u"Invalid URI: broken percent encoding.";
    else if (&registered == &NTexts::TUri::sErrorCantHandleZeroInUri)
        wording = u"A URI cannot hold a zero character.";
    // The class name and key are carried over, so the error can still be identified by them when
    // the wording is the fallback.
    return TText(TString(wording), registered.ClassName(), registered.Key());
}

[[noreturn]] void SThrowUrlError(const TText &registered) { throw TException(SUrlText(registered)); }

bool SIsKeptUnencoded(unsigned char byte, bool encodeSlash, bool encodeQuestionMark) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
        return true;
    if (byte == '/')
        return !encodeSlash;
    if (byte == '?')
        return !encodeQuestionMark;
    // '%' is not in the list and becomes "%25", so that a literal percent survives decoding. '#'
    // becomes "%23" and cannot start a fragment.
    return std::string_view("!$'()*+,-.:;=@[]_&{|}~").find(static_cast<char>(byte)) != std::string_view::npos;
}

} // namespace

std::int32_t SHexDigitValue(char16_t character) {
    const int value = zorvant::platform::hex_digit_value(character);
    if (value >= 0)
        return value;
    SThrowUrlError(NTexts::TUri::sErrorInvalidURIBrokenEncoding);
}

// Collects bytes first and reads them as UTF-8 only at the end, because one character may be
// spread over several escapes: "%C3%A9" gives the bytes C3 and A9, which together are 'é'.
TString SPercentDecode(const TString &text) {
    if (text.IsEmpty())
        return text;
    const std::u16string_view units = text.View();
    std::string bytes;
    bytes.reserve(units.size());
    for (std::size_t i = 0; i < units.size();) {
        const char16_t unit = units[i];
        if (unit == u'%') {
            // i is below the size here, so the subtraction cannot wrap. "%4" at the end leaves two
            // units and is refused before the digits are read.
            if (units.size() - i < 3)
                SThrowUrlError(NTexts::TUri::sErrorInvalidURIBrokenEncoding);
            const std::int32_t high = SHexDigitValue(units[i + 1]);
            const std::int32_t low = SHexDigitValue(units[i + 2]);
            // For "%2F" this is 2 * 16 + 15 = 47, the character '/'.
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 3;
        } else if (unit < 0x80) {
            bytes.push_back(static_cast<char>(unit));
            ++i;
        } else {
            // Other characters go in as their UTF-8 bytes: taking only a unit's low byte would turn
            // 'é' into U+FFFD and any character ending in 0x00 (U+0100, U+4E00) into a zero error.
            std::size_t end = i;
            // The whole run is converted at once, which keeps the two halves of a surrogate pair
            // together.
            while (end < units.size() && units[end] >= 0x80)
                ++end;
            bytes += TString(units.substr(i, end - i)).ToStdString();
            i = end;
        }
        // Looking at the last byte is enough: an escape or an ASCII unit adds just one byte, and
        // the UTF-8 form of characters from 0x80 up contains no zero.
        if (!bytes.empty() && bytes.back() == 0)
            SThrowUrlError(NTexts::TUri::sErrorCantHandleZeroInUri);
    }
    return TString::FromUtf8(bytes);
}

void SPercentEncodeAppend(TStringBuilder &builder, const TString &text, bool encodeSlash, bool encodeQuestionMark) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const TNarrowString utf8 = text.ToUtf8();
    for (const char byte : utf8.View()) {
        // Without the unsigned type a byte from 0x80 up could be negative, and the shift below
        // would index outside kHexDigits.
        const auto value = static_cast<unsigned char>(byte);
        if (SIsKeptUnencoded(value, encodeSlash, encodeQuestionMark)) {
            builder.AppendChar(static_cast<char16_t>(value));
        } else {
            builder.AppendChar(u'%');
            // High digit first: a space, 0x20, becomes "%20".
            builder.AppendChar(static_cast<char16_t>(kHexDigits[value >> 4]));
            builder.AppendChar(static_cast<char16_t>(kHexDigits[value & 0xF]));
        }
    }
}

bool SParseUrl(const TString &text, TString &scheme, bool &hierarchical, TString &authority, TString &path,
               TString &query, TString &fragment) {
    scheme = TString();
    hierarchical = false;
    authority = TString();
    path = TString();
    query = TString();
    fragment = TString();

    TString rest = text;
    std::int32_t start = 0;
    // Without a ':' this is negative, the scheme stays empty and start stays 0, so the whole text
    // goes to the other parts.
    const std::int32_t colon = rest.FindChar(u':', 0);
    if (colon == 0)
        return false;
    if (colon > 0) {
        scheme = rest.Mid(0, colon);
        start = colon + 1;
    }

    // The fragment is cut off before the query is looked for, so a '?' behind '#' belongs to the
    // fragment: "a?b#c?d" has the query "b" and the fragment "c?d".
    const std::int32_t hash = rest.FindChar(u'#', start);
    if (hash >= 0) {
        fragment = SPercentDecode(rest.Mid(hash + 1));
        rest = rest.Mid(0, hash);
    }

    std::int32_t end = rest.Length();
    if (start < rest.Length()) {
        const std::int32_t question = rest.FindChar(u'?', start);
        if (question >= 0) {
            // Left encoded, because decoding "%26" or "%3D" would make them look like the '&' and
            // '=' that separate parameters.
            query = rest.Mid(question + 1);
            end = question;
        }
    }

    if (start < end) {
        const TString part = rest.Mid(start, end - start);
        // A bare "//" is too short to count as hierarchical and becomes the path.
        if (part.Length() > 2 && part.StartsWith("//")) {
            hierarchical = true;
            // The search starts behind the two slashes. In "//host/a" it finds index 6, so the
            // authority is the 4 units "host" and the path "/a" keeps its slash; "///a" has an
            // empty authority.
            const std::int32_t slash = part.FindChar(u'/', 2);
            if (slash >= 0) {
                authority = SPercentDecode(part.Mid(2, slash - 2));
                path = SPercentDecode(part.Mid(slash));
            } else {
                authority = SPercentDecode(part.Mid(2));
            }
        } else {
            path = SPercentDecode(part);
        }
    }
    return true;
}

TString SComposeUrl(const TString &scheme, bool hierarchical, const TString &authority, const TString &path,
                    const TString &query, const TString &fragment) {
    TStringBuilder builder;
    if (!scheme.IsEmpty()) {
        builder.Append(scheme);
        builder.AppendChar(u':');
    }
    if (hierarchical)
        builder.Append("//");
    if (!authority.IsEmpty())
        SPercentEncodeAppend(builder, authority, true, true);
    // A '?' in the path is encoded, or parsing the result would start the query there; '/' stays
    // as the separator. In the fragment below both may stay, since nothing is cut behind '#'.
    SPercentEncodeAppend(builder, path, false, true);
    if (!query.IsEmpty()) {
        builder.AppendChar(u'?');
        builder.Append(query);
    }
    if (!fragment.IsEmpty()) {
        builder.AppendChar(u'#');
        SPercentEncodeAppend(builder, fragment, false, false);
    }
    return builder.ToString();
}

TUrl::TUrl(const TString &text) { Parse(text); }

TUrl::TUrl(const TUrl &other)
    : mScheme(other.mScheme), mFlags(other.mFlags & (kHierarchical | kFileScheme)), mAuthority(other.mAuthority),
      mPath(other.mPath), mQuery(other.mQuery), mFragment(other.mFragment) {}

TUrl &TUrl::operator=(const TUrl &other) {
    mScheme = other.mScheme;
    mFlags = other.mFlags & (kHierarchical | kFileScheme);
    mAuthority = other.mAuthority;
    mPath = other.mPath;
    mQuery = other.mQuery;
    mFragment = other.mFragment;
    // The old parameters belonged to the former address and must not stay beside the new query.
    mParameters.clear();
    return *this;
}

void TUrl::Parse(const TString &text) {
    bool hierarchical = false;
    if (!SParseUrl(text, mScheme, hierarchical, mAuthority, mPath, mQuery, mFragment))
        SThrowUrlError(NTexts::TUri::sErrorInvalidURIEmptyScheme);
    // Reached only after a successful parse: when SParseUrl throws, the flags and parameters are
    // still those of the former address.
    mFlags = (hierarchical ? kHierarchical : 0) | (mScheme == "file" ? kFileScheme : 0);
    mParameters.clear();
}

TString TUrl::ToString() const { return SComposeUrl(mScheme, IsHierarchical(), mAuthority, mPath, mQuery, mFragment); }

TString TUrl::GetEncodedPath() const {
    TStringBuilder builder;
    if (!mAuthority.IsEmpty())
        SPercentEncodeAppend(builder, mAuthority, true, true);
    SPercentEncodeAppend(builder, mPath, false, true);
    return builder.ToString();
}

// The segment is plain text, since ToString encodes the path later: one that is already encoded
// would have its '%' encoded again. On a hierarchical "/packs", both "live" and "/live" give
// "/packs/live"; an empty segment adds just the missing separator.
void TUrl::AppendPathSegment(const TString &segment) {
    const char16_t separator = IsHierarchical() ? u'/' : u':';
    const TString piece = !segment.IsEmpty() && segment.At(0) == separator ? segment.Mid(1) : segment;
    if (mPath.IsEmpty() || mPath.At(mPath.Length() - 1) != separator)
        mPath.AppendChar(separator);
    mPath += piece;
}
