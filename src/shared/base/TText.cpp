/*
 * Keeps the registry of localisable texts and fills placeholders in them. Constructors that start
 * with a class name and a key call Register, which appends the object to STextRegistry and enters
 * its text id in STextKeyMap, where Find looks it up; the other constructors leave both alone.
 * Format builds its result in a fixed stack buffer and passes it through the one shared STextHook.
 */
#include "shared/base/TText.h"

#include "shared/string/assert.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::int32_t kFormatBufferSize = 2000;
// One unit of the work buffer stays reserved for the terminating 0.
constexpr std::int32_t kFormatOutputLimit = kFormatBufferSize - 1;

void SUnchangedText(TString &result, std::uintptr_t, const TString &substituted) { result = substituted; }

bool IsAscii(const char *text) {
    for (; *text != 0; ++text) {
        // char may be signed, so without the cast bytes from 0x80 up could compare as negative and
        // pass.
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    }
    return true;
}

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::vector<TText *> &STextRegistry() {
    // A function-local static is built on first use, so globals in other source files can register
    // during static initialisation whatever order they are initialised in.
    static std::vector<TText *> sRegistry;
    return sRegistry;
}

TTextKeyMap &STextKeyMap() {
    static TTextKeyMap sMap = [] {
        TTextKeyMap map(8);
        map.max_load_factor(1.0f);
        return map;
    }();
    return sMap;
}

TTextHook &STextHook() {
    static TTextHook sHook{&SUnchangedText, 0};
    return sHook;
}

// "sErrorCantOpen" leaves "CantOpen" after the category "Error" and matches; "sErrors" leaves "s",
// which begins with a small letter, and fails. A category that does not fit leads on to the next
// one instead of ending the search, as one category can be the beginning of another.
bool STextKeyMatchesPattern(const char *key) {
    static constexpr std::string_view kCategories[] = {
        "Error", "InfoText", "InfoTextHeader", "Dialog", "Status", "Maneuver", "Menu", "Control", "Os", "Doc", "Ax"};
    if (key == nullptr || key[0] != 's')
        return false;
    const std::string_view rest(key + 1);
    for (const std::string_view category : kCategories) {
        if (!rest.starts_with(category))
            continue;
        const std::string_view name = rest.substr(category.size());
        if (name.empty())
            return true;
        if (!(name[0] == '_' || (name[0] >= 'A' && name[0] <= 'Z')))
            continue;
        bool allWordChars = true;
        for (const char c : name)
            allWordChars = allWordChars && IsWordChar(c);
        if (allWordChars)
            return true;
    }
    return false;
}

TText::TText(const char *className, const char *key) : mClassName(className), mKey(key) { Register(); }

TText::TText(const char *className, const char *key, const char16_t *defaultText)
    : mText(defaultText), mClassName(className), mKey(key) {
    Register();
}

TText::TText(const char *asciiText) : mText(asciiText) {}

TText::TText(const char16_t *text) : mText(text) {}

TText::TText(const TString &text, const char *className, const char *key)
    : mText(text), mClassName(className), mKey(key) {}

TText::TText(const TText &source, const TString &a1, const TString &a2, const TString &a3, const TString &a4,
             const TString &a5)
    : mText(Format(source, a1, a2, a3, a4, a5)), mClassName(source.mClassName), mKey(source.mKey) {}

void TText::Register() {
    // The text id is built byte by byte from the two names, which are only ever ASCII constants; a
    // stray non-ASCII byte is a programming error caught here, at start-up.
    ZRV_ASSERT(mClassName != nullptr && mKey != nullptr);
    ZRV_ASSERT(IsAscii(mClassName) && IsAscii(mKey));
    // Keys are looked up by tools and translators by their shape; a misspelt category would make a text
    // that no language file can fill.
    ZRV_ASSERT(STextKeyMatchesPattern(mKey));
    // A repeated id takes a further place in the registry, but try_emplace leaves the existing map
    // entry as it was.
    STextRegistry().push_back(this);
    STextKeyMap().try_emplace(TextId(), this);
}

const char *TText::Key() const { return mKey ? mKey : kOnTheFlyTextKey; }

TString TText::TextId() const {
    const std::size_t classLength = mClassName ? std::strlen(mClassName) : 0;
    const std::size_t keyLength = mKey ? std::strlen(mKey) : 0;
    TString id;
    // The argument counts bytes: "AFile" and "sErrorCantOpen" give 2 * (5 + 2 + 14) + 2 = 44, the
    // last 2 for the terminating 0. Without class and key the id is just "::".
    char16_t *units = id.AllocateBuffer(static_cast<std::int32_t>(2 * (classLength + 2 + keyLength) + 2));
    for (std::size_t i = 0; i < classLength; ++i)
        *units++ = static_cast<char16_t>(mClassName[i]);
    *units++ = u':';
    *units++ = u':';
    for (std::size_t i = 0; i < keyLength; ++i)
        *units++ = static_cast<char16_t>(mKey[i]);
    *units = 0;
    return id;
}

TString TText::Format(TText text, const TString &a1, const TString &a2, const TString &a3, const TString &a4,
                      const TString &a5) {
    const TString *const arguments[] = {&a1, &a2, &a3, &a4, &a5};
    const TString &source = text.mText;
    const std::int32_t length = source.Length();
    const char16_t *units = source.Data();

    char16_t buffer[kFormatBufferSize];
    std::int32_t written = 0;
    bool substituted = false;
    for (std::int32_t i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        // A "$" not followed by 1 to 5 is copied as it stands. One digit is read, so "$12" is
        // argument 1 followed by "2". Inserted arguments are not scanned again, so a "$2" inside
        // one stays literal.
        if (unit == u'$' && i + 1 < length && units[i + 1] >= u'1' && units[i + 1] <= u'5') {
            const TString &argument = *arguments[units[i + 1] - u'1'];
            const char16_t *argumentUnits = argument.Data();
            for (std::int32_t k = 0; k < argument.Length() && argumentUnits[k] != 0 && written < kFormatOutputLimit;
                 ++k)
                buffer[written++] = argumentUnits[k];
            substituted = true;
            ++i;
            continue;
        }
        if (written == kFormatOutputLimit)
            break;
        buffer[written++] = unit;
    }
    // With nothing substituted the source itself is returned, neither cut at 1999 units nor passed
    // to the hook.
    if (!substituted)
        return source;

    buffer[written] = 0;
    TString result;
    const TTextHook &hook = STextHook();
    hook.mFunction(result, hook.mContext, TString(buffer, written));
    return result;
}

const TText *TText::Find(const TString &textId) {
    const TTextKeyMap &map = STextKeyMap();
    const auto found = map.find(textId);
    return found == map.end() ? nullptr : found->second;
}
