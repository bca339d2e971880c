#pragma once
// TClassId: the class of a document value, either one of the base types (id 16 to 127 and the
// base-type name) or a registered compound class (id 0 and the class name, which is the registered
// name without its first letter). The empty class id, id 0 and no name, stands for no class at all.

#include "shared/base/RegisteredTexts.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <utility>

class TClassId {
public:
    static constexpr const TText &sErrorSyntax = NTexts::TClassId::sErrorSyntax;

    TClassId() noexcept = default;
    // Keeps the name and leaves the id 0 without looking the name up, so even a base-type name counts
    // as a compound class until SetName. Class descriptions are built this way.
    explicit TClassId(TString name) noexcept : mName(std::move(name)) {}
    // Id and name as given, not looked up: for callers that already know both.
    TClassId(std::int32_t id, TString name) noexcept : mId(id), mName(std::move(name)) {}

    // Takes the name and resolves its base-type id, 0 when the name is no base type.
    void SetName(TString name);
    // The text form: a name of ASCII letters, digits, '<' and '>', optionally followed by ':' and
    // decimal digits, which are checked and then ignored. Anything else throws sErrorSyntax with the
    // text as $1 and leaves the class id as it was.
    void SetFromText(const TString &text);
    // The name the stream readers use for SetFromText.
    void Parse(const TString &text) { SetFromText(text); }
    // Whether the unit may stand in a class name: an ASCII letter or digit, '<' or '>'. The binary
    // reader checks stored names by the same rule.
    static bool IsNameUnit(char16_t unit) noexcept {
        return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
               unit == u'<' || unit == u'>';
    }

    std::int32_t Id() const noexcept { return mId; }
    const TString &Name() const noexcept { return mName; }
    bool IsValid() const noexcept { return mId != 0 || !mName.IsEmpty(); }

    bool operator==(const TClassId &other) const noexcept { return mId == other.mId && mName == other.mName; }
    bool operator!=(const TClassId &other) const noexcept { return !(*this == other); }
    // By id first, then by name unit by unit (a proper prefix first).
    bool operator<(const TClassId &other) const noexcept {
        return mId != other.mId ? mId < other.mId : mName < other.mName;
    }

private:
    std::int32_t mId = 0;
    TString mName;
};
