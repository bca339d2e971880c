#pragma once
// The description of a customised message with its buttons, made by whoever wants to show one and
// handed to the message services of the application environment, which give the further fields their
// meaning.

#include "shared/base/TString.h"
#include "shared/base/TText.h"

#include <climits>
#include <cstdint>
#include <vector>

struct TCustomizedMessageButton {
    TString mLabel;
    TString mSecondText;
    std::int32_t mFirstValue = INT32_MIN;
    std::int32_t mSecondValue = INT32_MIN;
};

class TCustomizedMessage {
public:
    static constexpr std::int32_t kNone = INT32_MIN;

    struct TCompletion {
        static void SNothing(std::uint64_t, std::int32_t) {}

        std::uint64_t mWord = 0;
        void (*mFunction)(std::uint64_t context, std::int32_t button) = &SNothing;
        std::uint64_t mContext = 0;
    };

    // The text is the text id formatted with five empty arguments; the key is the text id's key.
    explicit TCustomizedMessage(const TText &text);

    // Appends the button and makes it the default one.
    void AddButton(const TCustomizedMessageButton &button);
    // A button labelled with ACommonTexts::sControlOk.
    void AddOkButton();
    void SetFirstFlag() { mFirstFlag = true; }
    void SetSecondFlag() { mSecondFlag = true; }

    TString mText;
    TString mSecondText;
    std::int32_t mDefaultButton = kNone;
    std::int32_t mFirstIndex = kNone;
    std::int32_t mSecondIndex = kNone;
    bool mFirstFlag = false;
    bool mSecondFlag = false;
    TCompletion mCompletion;
    bool mThirdFlag = false;
    std::uint64_t mFurtherWord = 0;
    std::vector<TCustomizedMessageButton> mButtons;
    TString mThirdText;
    TString mFourthText;
    TString mKey;
};
