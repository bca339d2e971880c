#pragma once
// TFileRefEncoder: what document code goes through to reach a file-reference map. A process-wide
// stack of encoders says which one is current (its last entry); the document-system start-up makes
// sure one over the process-wide map is there. Nothing of this system asks an encoder for a mapping
// yet, so it holds the state such requests would use and offers no mapping operation.

#include "document/TFileRefMap.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TInterfacePair.h"
#include "shared/base/TPtr.h"

#include <string>

class TFileRefEncoder : public TForgetable {
public:
    static TPtr<TFileRefEncoder> Create(const TPtr<TFileRefMap> &map);

    explicit TFileRefEncoder(const TPtr<TFileRefMap> &map) : mMap(map) {}

    const TPtr<TFileRefMap> &GetMap() const noexcept { return mMap; }

    bool GetFirstFlag() const noexcept { return mFirstFlag; }
    void SetFirstFlag(bool value) noexcept { mFirstFlag = value; }
    bool GetSecondFlag() const noexcept { return mSecondFlag; }
    void SetSecondFlag(bool value) noexcept { mSecondFlag = value; }
    // Set when made; the document-system start-up clears it on the encoder it makes current.
    bool GetThirdFlag() const noexcept { return mThirdFlag; }
    void SetThirdFlag(bool value) noexcept { mThirdFlag = value; }
    const std::u16string &GetText() const noexcept { return mText; }
    void SetText(const std::u16string &text) { mText = text; }
    const TInterfacePair<TForgetable> &GetFurtherReference() const noexcept { return mFurtherReference; }
    void SetFurtherReference(const TInterfacePair<TForgetable> &reference) { mFurtherReference = reference; }

private:
    bool mFirstFlag = false;
    bool mSecondFlag = false;
    bool mThirdFlag = true;
    std::u16string mText;
    TPtr<TFileRefMap> mMap;
    TInterfacePair<TForgetable> mFurtherReference;
};

// Makes the encoder current by appending it to the stack, which holds one more count on it. A null
// encoder is not appended.
void SEnterFileRefEncoder(const TPtr<TFileRefEncoder> &encoder);
// The last encoder of the stack; null when the stack is empty.
TPtr<TFileRefEncoder> SCurrentFileRefEncoder();
// Releases every encoder of the stack and then appends the given one (none when it is null).
void SResetFileRefEncoderStack(const TPtr<TFileRefEncoder> &encoder);
