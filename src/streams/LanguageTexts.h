#pragma once
// The language side of the registered texts: the two in-memory forms in which a reader gathers the
// texts of one class (by key, or as key and line number), the assignment of language texts to the
// registered texts by position, the decision of the current language, and the French elision rule of
// generated texts.
//
// Nothing in the scanner reads language files, so no class-text data is built and no texts are
// assigned; the current language is read by the help and web links.

#include "shared/base/TForgetable.h"
#include "shared/base/TList.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>

class ILanguageClassData {
public:
    virtual void SetClassName(const TString &name) = 0;
    virtual void AddText(const TString &key, const TString &text, std::int32_t line) = 0;

protected:
    ~ILanguageClassData() = default;
};

class ALineData : public TListable {
public:
    ALineData(const TString &key, std::int32_t line) : mKey(key), mLine(line) {}
    TString GetKey() const { return mKey; }
    std::int32_t GetLine() const { return mLine; }

private:
    TString mKey;
    std::int32_t mLine;
};

// The keys of a class with their line numbers; the texts themselves are not kept.
class AClassTextLineData : public TListable, public ILanguageClassData {
public:
    void SetClassName(const TString &name) override { mClassName = name; }
    void AddText(const TString &key, const TString &text, std::int32_t line) override;
    TString GetClassName() const { return mClassName; }
    const TList<ALineData> &GetLines() const { return mLines; }

private:
    TString mClassName;
    TList<ALineData> mLines;
};

class ATextData : public TForgetable {
public:
    ATextData(const TString &key, const TString &text) : mKey(key), mText(text) {}
    const TString &GetKey() const { return mKey; }
    const TString &GetText() const { return mText; }

private:
    TString mKey;
    TString mText;
    std::int32_t mUnused = 1;
};

// The texts of a class by key; the first text of a key stays.
class AClassTextData : public TForgetable, public ILanguageClassData {
public:
    void SetClassName(const TString &name) override { mClassName = name; }
    void AddText(const TString &key, const TString &text, std::int32_t line) override;
    TString GetClassName() const { return mClassName; }
    const std::map<TString, TPtr<ATextData>> &GetTexts() const { return mTexts; }

private:
    TString mClassName;
    std::map<TString, TPtr<ATextData>> mTexts;
};

// The new objects are held by the caller through the returned counted pointer.
TPtr<AClassTextLineData> SNewClassTextLineData();
TPtr<AClassTextData> SNewClassTextData();

// The line of the key in the first class of that name; -1 when the class or the key is missing.
std::int32_t SFindTextLine(const TList<AClassTextLineData> &classes, const TString &className, const TString &key);

// Gives the i-th registered text the i-th string, then clears the language override. Texts beyond the
// strings given keep theirs.
void SAssignRegisteredTexts(std::span<const TString> texts);

void SSetLanguageOverride(const std::optional<TString> &language);
// The override when set, else the language decided once on the first call.
TString SCurrentLanguage();
// The application environment names the default log-files folder, where "Language.cfg" is looked for;
// without it the file is not consulted. Must be set before the first SCurrentLanguage.
void SSetLanguageFileFolderProvider(zorvant::filesystem::path (*provider)());

// The steps of the decision, for a given log-files folder (empty: no file step).
TString SDecideLanguage(const zorvant::filesystem::path &logFilesFolder);
// Two capital letters from the first two bytes of "Language.cfg" in the folder.
std::optional<TString> SLanguageFromFile(const zorvant::filesystem::path &folder);
// "en-US" gives "EN", "zh-Hans-CN" "ZH", "zh-TW" nothing.
std::optional<TString> SLanguageFromUILanguageName(std::string_view name);

// " de " before a word that begins with one of "aeiouAEIOU" becomes " d'".
TString SElideFrenchDe(const TString &text);
bool SIsCapitalLetter(char16_t unit);
