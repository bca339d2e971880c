#pragma once
// TText: a localisable text, a TString with the identity of the text given as a class name and a key
// ("AFile", "sErrorCantOpen"). The system's own texts are globals registered during static
// initialisation (RegisteredTexts.cpp); the language texts are later assigned by position in the
// registry, so the registration order is part of the contract. A text made on the fly from a constant
// has neither class nor key, and reports the key "OnTheFlyText".

#include "shared/base/TString.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class TText {
public:
    // Registration: only for globals with static lifetime, made during static initialisation. The two
    // names must be ASCII constants of static lifetime; the text object never owns them.
    TText(const char *className, const char *key);
    TText(const char *className, const char *key, const char16_t *defaultText);

    // Texts made on the fly: no class, no key, not registered.
    TText(const char *asciiText);
    TText(const char16_t *text);
    // A text with given content and identity; not registered.
    TText(const TString &text, const char *className = nullptr, const char *key = nullptr);
    TText(const TText &) = default;
    TText &operator=(const TText &) = default;
    // A text of the source's identity whose content is the source formatted with the arguments.
    TText(const TText &source, const TString &a1, const TString &a2 = SEmptyString, const TString &a3 = SEmptyString,
          const TString &a4 = SEmptyString, const TString &a5 = SEmptyString);

    TString Text() const { return mText; }
    // "OnTheFlyText" for a text without a key.
    const char *Key() const;
    // "" for a text without a class.
    const char *ClassName() const { return mClassName ? mClassName : ""; }
    bool HasKey() const { return mKey != nullptr; }
    // Class name, "::" and key.
    TString TextId() const;

    // Fills "$1" to "$5"; see TText.cpp for the bound of the result and the hook.
    static TString Format(TText text, const TString &a1 = SEmptyString, const TString &a2 = SEmptyString,
                          const TString &a3 = SEmptyString, const TString &a4 = SEmptyString,
                          const TString &a5 = SEmptyString);

    // The registered text of a text id, or null. Nothing in the system needs it but tests and tools.
    static const TText *Find(const TString &textId);

    // Assigning the language texts is the one change a registered text sees.
    void SetText(const TString &text) { mText = text; }

private:
    void Register();

    TString mText;
    const char *mClassName = nullptr;
    const char *mKey = nullptr;
};

inline constexpr const char *kOnTheFlyTextKey = "OnTheFlyText";

// Every registered text in registration order; may hold a text id twice.
std::vector<TText *> &STextRegistry();

// First registration of a text id wins.
using TTextKeyMap = std::unordered_map<TString, TText *>;
TTextKeyMap &STextKeyMap();

// Applied by TText::Format to every text in which it substituted a placeholder.
struct TTextHook {
    using TFunction = void (*)(TString &result, std::uintptr_t context, const TString &substituted);
    TFunction mFunction;
    std::uintptr_t mContext;
};
TTextHook &STextHook();

// "s", a category word, then an optional name beginning with a capital letter or '_'.
bool STextKeyMatchesPattern(const char *key);
