/*
 * Fills a message from a text id and collects its buttons, AddOkButton passing its own through
 * AddButton.
 */
#include "shared/base/TCustomizedMessage.h"

#include "shared/base/RegisteredTexts.h"

TCustomizedMessage::TCustomizedMessage(const TText &text) : mText(TText::Format(text)), mKey(text.Key()) {}

void TCustomizedMessage::AddButton(const TCustomizedMessageButton &button) {
    mButtons.push_back(button);
    // Replaces any earlier choice, so the last button added wins.
    mDefaultButton = static_cast<std::int32_t>(mButtons.size()) - 1;
}

void TCustomizedMessage::AddOkButton() {
    TCustomizedMessageButton button;
    button.mLabel = NTexts::ACommonTexts::sControlOk.Text();
    AddButton(button);
}
