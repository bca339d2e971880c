#pragma once
// TUrl: a web address split into its parts, as the library keeps the download and product-page
// addresses of packs. The parser only cuts the text at the first ':', '#' and '?' and at a leading
// "//", percent-decodes the parts that allow it, and composes the text back; it validates no scheme,
// host or port.

#include "shared/base/TString.h"
#include "shared/base/TStringBuilder.h"

#include <cstdint>
#include <utility>
#include <vector>

class TUrl {
public:
    // Bits of mFlags.
    static constexpr std::int32_t kHierarchical = 1; // the part after the scheme began with "//"
    static constexpr std::int32_t kFileScheme = 2;   // the scheme is exactly "file"

    TUrl() = default;
    // Throws TException (class "TUri") as Parse does.
    explicit TUrl(const TString &text);
    // A copy takes the scheme, the two flag bits and the four parts, but no parameters.
    TUrl(const TUrl &other);
    TUrl &operator=(const TUrl &other);
    // A move takes everything, so records that hold addresses move without copying them.
    TUrl(TUrl &&other) noexcept = default;
    TUrl &operator=(TUrl &&other) noexcept = default;

    // Throws TException "TUri::sErrorInvalidURIEmptyScheme" for a text that begins with ':' and the
    // decoding errors of SPercentDecode; the parts assigned before a failure stay.
    void Parse(const TString &text);
    TString ToString() const;
    // The encoded authority and path, without scheme and without "//".
    TString GetEncodedPath() const;
    // Appends one segment behind the separator ('/' when hierarchical, else ':'), which the path gets
    // unless it already ends with it; a segment's own leading separator is dropped.
    void AppendPathSegment(const TString &segment);
    // Taken as it is, not encoded.
    void SetQuery(const TString &query) { mQuery = query; }

    bool IsHierarchical() const noexcept { return (mFlags & kHierarchical) != 0; }
    bool IsFileScheme() const noexcept { return (mFlags & kFileScheme) != 0; }

    TString mScheme;
    std::int32_t mFlags = 0;
    TString mAuthority; // decoded
    TString mPath;      // decoded; begins with '/' when hierarchical and not empty
    TString mQuery;     // not decoded
    TString mFragment;  // decoded
    std::vector<std::pair<TString, TString>> mParameters;
};

// Cuts the text into its parts (all emptied first). False only when the text begins with ':'.
// Throws the decoding errors of SPercentDecode.
bool SParseUrl(const TString &text, TString &scheme, bool &hierarchical, TString &authority, TString &path,
               TString &query, TString &fragment);

TString SComposeUrl(const TString &scheme, bool hierarchical, const TString &authority, const TString &path,
                    const TString &query, const TString &fragment);

// "%" and two hexadecimal digits give one byte, any other ASCII unit itself and other characters their
// UTF-8 bytes; the bytes are read as UTF-8.
// Throws TException "TUri::sErrorInvalidURIBrokenEncoding" for a '%' without two hexadecimal digits
// and "TUri::sErrorCantHandleZeroInUri" for a zero byte.
TString SPercentDecode(const TString &text);

// Appends the UTF-8 bytes of the text, each either as itself or as '%' and two upper-case hexadecimal
// digits. Kept: letters, digits, ! $ ' ( ) * + , - . : ; = @ [ ] _ & { | } ~, '/' and '?' unless asked
// to encode them.
void SPercentEncodeAppend(TStringBuilder &builder, const TString &text, bool encodeSlash, bool encodeQuestionMark);

// The value of '0'-'9', 'A'-'F', 'a'-'f'; throws TException "TUri::sErrorInvalidURIBrokenEncoding"
// for any other character.
std::int32_t SHexDigitValue(char16_t character);
