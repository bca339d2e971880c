/*
 * Decides the current language and holds the state behind that choice: an override, which wins
 * while it is set, and a folder provider, asked when the decision is first made. SCurrentLanguage
 * keeps the result of SDecideLanguage, which tries its sources in order and ends at "EN", so a
 * provider set after that decision has no effect. The class-text containers and the assignment of
 * texts by position stand beside this; the assignment also drops the override.
 */
#include "streams/LanguageTexts.h"

#include "diagnostics/debug_option_lookup.h"
#include "shared/base/TException.h"
#include "shared/base/TText.h"
#include "shared/system/PreferredLanguage.h"
#include "shared/system/SystemRegistry.h"
#include "streams/LFile.h"

#include <string>
#include <vector>

namespace {

std::optional<TString> gLanguageOverride;
zorvant::filesystem::path (*gLanguageFileFolderProvider)() = nullptr;

bool IsLanguage(const TString &text) {
    return text.Length() == 2 && SIsCapitalLetter(text.At(0)) && SIsCapitalLetter(text.At(1));
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// There is at least one part, even for empty text, so parts[0] can be read unchecked.
// "EN_US.UTF-8" gives "EN", "US", "UTF" and "8".
std::vector<std::string> SplitAtSeparators(const std::string &text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '-' || c == '_' || c == '.')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

} // namespace

void AClassTextLineData::AddText(const TString &key, const TString &, std::int32_t line) {
    mLines.Append(new ALineData(key, line));
}

// emplace does not overwrite, so the new object of a repeated key is released with its counted
// pointer.
void AClassTextData::AddText(const TString &key, const TString &text, std::int32_t) {
    TPtr<ATextData> data(new ATextData(key, text));
    mTexts.emplace(key, std::move(data));
}

TPtr<AClassTextLineData> SNewClassTextLineData() { return TPtr<AClassTextLineData>(new AClassTextLineData); }

TPtr<AClassTextData> SNewClassTextData() { return TPtr<AClassTextData>(new AClassTextData); }

std::int32_t SFindTextLine(const TList<AClassTextLineData> &classes, const TString &className, const TString &key) {
    for (const AClassTextLineData *data : classes) {
        if (!(data->GetClassName() == className))
            continue;
        for (const ALineData *line : data->GetLines())
            if (line->GetKey() == key)
                return line->GetLine();
        return -1;
    }
    return -1;
}

// Texts are matched by index alone, so the list must follow the registration order; an entry left
// out shifts all later texts.
void SAssignRegisteredTexts(std::span<const TString> texts) {
    auto &registry = STextRegistry();
    // Bounded by both: a short list must not read past its end.
    const std::size_t count = std::min(registry.size(), texts.size());
    for (std::size_t i = 0; i < count; ++i)
        registry[i]->SetText(texts[i]);
    gLanguageOverride.reset();
}

void SSetLanguageOverride(const std::optional<TString> &language) { gLanguageOverride = language; }

void SSetLanguageFileFolderProvider(zorvant::filesystem::path (*provider)()) { gLanguageFileFolderProvider = provider; }

TString SCurrentLanguage() {
    if (gLanguageOverride)
        return *gLanguageOverride;
    // Initialised on the first call that finds no override; calls answered by the override leave
    // the decision open.
    static const TString language = SDecideLanguage(
        gLanguageFileFolderProvider != nullptr ? gLanguageFileFolderProvider() : zorvant::filesystem::path());
    return language;
}

TString SDecideLanguage(const zorvant::filesystem::path &logFilesFolder) {
    // An acceptance test run gets a fixed language, whatever the debug option, the file or the
    // system says.
    if (!SIsNotAcceptanceTestRun())
        return TString("EN");
    // The option may be in lower case: "de" becomes "DE". A value such as "deu" fails the check
    // and the next source is tried.
    if (const auto option = SLookupDebugOption("Language")) {
        const TString value = TString::FromUtf8(option->mText).ToUpper();
        if (IsLanguage(value))
            return value;
    }
    if (!logFilesFolder.empty())
        if (auto language = SLanguageFromFile(logFilesFolder))
            return *language;
    if (auto language = SLanguageFromUILanguageName(SGetPreferredUILanguage()))
        return *language;
    return TString("EN");
}

std::optional<TString> SLanguageFromFile(const zorvant::filesystem::path &folder) {
    try {
        TPtr<LFile> file = SNewFile();
        file->SetPath(folder / zorvant::filesystem::u8path("Language.cfg"));
        file->Open(AStreamDevice::kOpenRead);
        char bytes[2] = {};
        std::int32_t count = 0;
        file->Read(bytes, 2, &count);
        file->Close();
        // The bytes are not upper-cased, so "de" in the file gives no language, while "DEU" gives
        // "DE" because only two bytes are read.
        if (count == 2 && bytes[0] >= 'A' && bytes[0] <= 'Z' && bytes[1] >= 'A' && bytes[1] <= 'Z')
            return TString(bytes, 2);
    } catch (const TException &) {
        // A missing or unreadable file gives no language.
    }
    return std::nullopt;
}

std::optional<TString> SLanguageFromUILanguageName(std::string_view name) {
    if (name.size() < 2 || !IsAsciiLetter(name[0]) || !IsAsciiLetter(name[1]))
        return std::nullopt;
    const std::string upper = UpperAscii(name);
    const auto parts = SplitAtSeparators(upper);
    // Except for Chinese with further parts, the first part is the answer at whatever length:
    // "fil-PH" gives "FIL", and a bare "zh" gives "ZH".
    if (parts.size() == 1 || parts[0] != "ZH")
        return TString::FromUtf8(parts[0]);
    bool traditional = false;
    bool simplified = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "HANT")
            traditional = true;
        else if (parts[i] == "HANS" || parts[i] == "CN" || parts[i] == "SG")
            simplified = true;
    }
    // Only simplified Chinese counts as "ZH". A traditional mark outweighs the region, so
    // "zh-Hant-CN" gives nothing, and SDecideLanguage then falls back to "EN".
    if (traditional || !simplified)
        return std::nullopt;
    return TString("ZH");
}

TString SElideFrenchDe(const TString &text) {
    TString result = text;
    if (result.Length() < 4)
        return result;
    const std::u16string_view vowels = u"aeiouAEIOU";
    // Starts at 1 because a space must precede the word, so a leading "de " stays. Each
    // replacement shortens the text by one unit, hence the length is read anew: "nom de artiste"
    // matches at i = 4 and becomes "nom d'artiste".
    for (std::int32_t i = 1; i + 3 < result.Length(); ++i) {
        if (result.At(i - 1) == u' ' && result.At(i) == u'd' && result.At(i + 1) == u'e' && result.At(i + 2) == u' ' &&
            vowels.find(result.At(i + 3)) != std::u16string_view::npos)
            result = result.Mid(0, i) + TString(u"d'") + result.Mid(i + 3);
    }
    return result;
}

bool SIsCapitalLetter(char16_t unit) { return unit >= u'A' && unit <= u'Z'; }
