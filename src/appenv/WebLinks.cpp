/*
 * Builds the web addresses the program shows and stores them in the global string map under fixed
 * keys. The host is parsed into a TWebUrl, a path segment and query are added, and ToString joins
 * the parts again. Page addresses also carry the language, build version and installation
 * identity, so these must be in place before SInitWebLinks runs: the map receives finished texts
 * that don't follow later changes.
 */
#include "appenv/WebLinks.h"

#include "appenv/DebugOptions.h"
#include "appenv/TApplicationInfo.h"
#include "platform/hex_digits.h"
#include "shared/base/GlobalStringMap.h"
#include "shared/base/SFormat.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "streams/LanguageTexts.h"

namespace {

constexpr const char *kBuiltInWebHost = "https://www.zorvant.com/";

// A function-local static exists from its first use, so it can be set or read during static
// initialisation too. It is empty until SSetInstallationIdentity is called.
TString &baseProductId() {
    static TString id;
    return id;
}

TString &installationVariant() {
    static TString variant;
    return variant;
}

bool isHexDigit(char16_t unit) { return zorvant::platform::is_hex_digit(unit); }

bool isKept(char16_t unit) {
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9'))
        return true;
    return std::u16string_view(u"-._~!$&'()*+,;=:@/").find(unit) != std::u16string_view::npos;
}

// A '%' that already opens an escape stays, so that a name written with "%20" is not escaped twice.
TString percentEncoded(const TString &text) {
    // Works on UTF-8 bytes, so one character can give several escapes: é is C3 A9 and becomes
    // %C3%A9. A blank becomes %20.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto utf8 = text.ToUtf8();
    const std::string_view bytes = utf8.View();
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Both digits must lie within the text: "a%20" stays as it is, while the lone sign in
        // "100%" becomes "100%25".
        const bool escape = byte == '%' && i + 2 < bytes.size() && isHexDigit(static_cast<char16_t>(bytes[i + 1])) &&
                            isHexDigit(static_cast<char16_t>(bytes[i + 2]));
        if (escape || (byte < 0x80 && isKept(static_cast<char16_t>(byte)))) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back('%');
            out.push_back(kDigits[byte >> 4]);
            out.push_back(kDigits[byte & 0xF]);
        }
    }
    return TString::FromUtf8(out);
}

// Null counts as the empty text.
TString ascii(const char *text) { return TString::FromUtf8(text ? text : ""); }

} // namespace

TWebUrl TWebUrl::Parse(const TString &text) {
    const std::u16string_view view = text.View();
    const auto colon = view.find(u':');
    if (colon == std::u16string_view::npos || colon == 0)
        throw TException(TText(u"Invalid URL: $1"), text);
    for (std::size_t i = 0; i < colon; ++i) {
        const char16_t unit = view[i];
        const bool letter = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
        // Digits and + - . are accepted only after the first character, which has to be a letter.
        const bool other = i > 0 && ((unit >= u'0' && unit <= u'9') || unit == u'+' || unit == u'-' || unit == u'.');
        if (!letter && !other)
            throw TException(TText(u"Invalid URL: $1"), text);
    }
    TWebUrl url;
    url.mScheme = TString(view.substr(0, colon));
    std::u16string_view rest = view.substr(colon + 1);
    // The fragment is cut off before the query is looked for, so a question mark behind the #
    // remains part of the fragment.
    if (const auto hash = rest.find(u'#'); hash != std::u16string_view::npos) {
        url.mFragment = TString(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find(u'?'); question != std::u16string_view::npos) {
        url.mQuery = TString(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with(u"//")) {
        url.mHierarchical = true;
        rest = rest.substr(2);
        const auto slash = rest.find(u'/');
        url.mAuthority = TString(rest.substr(0, slash));
        // Without a slash everything left is authority and the path is empty; the test is needed
        // because substr throws for a start beyond the end.
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
    }
    url.mPath = TString(rest);
    return url;
}

// Leaves one separator at the joint when at most one stands on each side: "/" plus "/software"
// gives "/software", and "/a" plus "b" gives "/a/b". URLs without "//" are joined with a colon
// instead.
void TWebUrl::AppendPathSegment(const TString &segment) {
    std::u16string_view added = segment.View();
    const char16_t separator = mHierarchical ? u'/' : u':';
    if (!added.empty() && added.front() == separator)
        added.remove_prefix(1);
    if (mPath.Length() == 0 || mPath.View().back() != separator) {
        const char16_t between[] = {separator, 0};
        mPath += between;
    }
    mPath += added;
}

// Authority and path are escaped here, but query and fragment go out unchanged, so whoever fills
// them must have encoded them already.
TString TWebUrl::ToString() const {
    TString text = mScheme;
    text += u":";
    if (mHierarchical) {
        text += u"//";
        text += percentEncoded(mAuthority);
    }
    text += percentEncoded(mPath);
    if (mQuery.Length() > 0) {
        text += u"?";
        text += mQuery;
    }
    if (mFragment.Length() > 0) {
        text += u"#";
        text += mFragment;
    }
    return text;
}

void SSetInstallationIdentity(const TString &productId, const TString &variant) {
    baseProductId() = productId;
    installationVariant() = variant;
}

// The debug option replaces the built-in host. It is looked up and parsed on each call, and a text
// that is no URL throws TException through the functions that build addresses.
TWebUrl SWebHostUrl() {
    if (const auto *option = SFindCurrentDebugOption("_WebHostUrl"))
        return TWebUrl::Parse(TString::FromUtf8(option->mText));
    return TWebUrl::Parse(ascii(kBuiltInWebHost));
}

// The result starts with &, so it can only follow a first parameter, as "Page=" does in
// SBuildPageUrl.
TString SAppendUrlParameter(const char *name, const TString &value) {
    TString text(u"&");
    text += ascii(name);
    text += u"=";
    text += SUrlEncodeSpaces(value);
    return text;
}

TString SBuildPageUrl(const char *pageName) {
    // Only the presence of the option counts; its text is not read.
    const char16_t *pagePath = SFindCurrentDebugOption("_SoftwarePreview") ? u"/preview_software" : u"/software";
    TString query(u"Page=");
    query += ascii(pageName);
    query += SAppendUrlParameter("Language", SCurrentLanguage());
    query += SAppendUrlParameter("Version", ascii(SApplicationInfo().GetBuildVersionText()));
    query += SAppendUrlParameter("BaseProductId", baseProductId());
    query += SAppendUrlParameter("InstallationVariant", installationVariant());
    TWebUrl url = SWebHostUrl();
    url.AppendPathSegment(TString(pagePath));
    // Replaces any query the host URL brought along, while the host's own path is kept and
    // extended.
    url.mQuery = query;
    return url.ToString();
}

// Appends to the finished text, which relies on the query being its last part, and so on a host
// URL without a fragment. The name travels as a parameter of the page "link":
// ...?Page=link&...&name=HelpUsImprove.
TString SLinkUrl(const char *linkName) {
    TString text = SBuildPageUrl("link");
    text += SAppendUrlParameter("name", ascii(linkName));
    return text;
}

TString SPageUrl(const char *name, bool asPage) {
    if (asPage)
        return SBuildPageUrl(name);
    TWebUrl url = SWebHostUrl();
    url.AppendPathSegment(SUrlEncodeSpaces(ascii(name)));
    // The name forms the path itself here, without language, version or identity; clearing the
    // query drops one that came with the host.
    url.mQuery = TString();
    return url.ToString();
}

void SInitWebLinks() {
    struct TLink {
        const char *mKey;
        enum { kPage, kLink, kHostPath } mKind;
        const char *mName;
    };
    // The kind selects the form of the address: kPage puts the name into Page=, kLink passes it as
    // the name parameter of the link page, and kHostPath appends it to the host's path.
    static constexpr TLink kLinks[] = {
        {"SoftwareUpdatesLearnMoreUrl", TLink::kPage, "software_updates_learn_more"},
        {"OSNoLongerSupportsAutoUpdatesUrl", TLink::kPage, "no_automatic_update_91"},
        {"UsageDataLearnMoreUrl", TLink::kPage, "usage_data_learn_more"},
        {"VideoPlaybackLearnMoreUrl", TLink::kPage, "video_playback_learn_more"},
        {"TourOfOxilMovieRedirectLink", TLink::kLink, "movie_a_tour_of_oxil"},
        {"RecordingAudioMovieRedirectLink", TLink::kLink, "movie_recording_audio"},
        {"CreatingBeatsMovieRedirectLink", TLink::kLink, "movie_creating_beats"},
        {"PlayingSoftwareInstrumentsMovieRedirectLink", TLink::kLink, "movie_playing_software_instruments"},
        {"VorpLearnMoreUrl", TLink::kHostPath, "learn-vorp"},
        {"HelpUsImprove", TLink::kLink, "HelpUsImprove"},
    };
    for (const auto &link : kLinks) {
        TString url;
        switch (link.mKind) {
        case TLink::kPage:
            url = SBuildPageUrl(link.mName);
            break;
        case TLink::kLink:
            url = SLinkUrl(link.mName);
            break;
        case TLink::kHostPath:
            url = SPageUrl(link.mName, false);
            break;
        }
        // Assigning overwrites an earlier text, so running the function again refreshes the
        // entries with the current language, identity and host.
        SGlobalStringMapEntry(ascii(link.mKey)) = url;
    }
}
