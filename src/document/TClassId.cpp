/*
 * Turns a bare class name, or text with an optional numeric suffix, into an id and name pair;
 * SetFromText checks the text and then hands over to SetName, which alone looks up base types.
 */
#include "document/TClassId.h"

#include "document/BaseTypes.h"
#include "document/SWordedText.h"
#include "shared/base/TException.h"

namespace {

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

} // namespace

void TClassId::SetName(TString name) {
    // The lookup comes first because the move below may leave the parameter empty.
    mId = SBaseTypeId(name);
    mName = std::move(name);
}

void TClassId::SetFromText(const TString &text) {
    const std::u16string_view units = text.View();
    const std::size_t colon = units.find(u':');
    // Without a colon the count is npos, which takes the whole text; "Foo:12" splits into "Foo"
    // and "12".
    const std::u16string_view name = units.substr(0, colon);
    const std::u16string_view suffix =
        colon == std::u16string_view::npos ? std::u16string_view() : units.substr(colon + 1);
    for (const char16_t unit : name)
        if (!IsNameUnit(unit))
            throw TException(SWordedText(sErrorSyntax, u"Illegal class name \"$1\""), text);
    for (const char16_t unit : suffix)
        if (!IsDigit(unit))
            throw TException(SWordedText(sErrorSyntax, u"Illegal class name \"$1\""), text);
    SetName(colon == std::u16string_view::npos ? text : TString(name));
}
