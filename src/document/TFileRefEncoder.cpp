#include "document/TFileRefEncoder.h"

#include <deque>

namespace {

// Made empty in static initialisation and destroyed at exit, which releases the encoders and, through
// them, their maps.
std::deque<TPtr<TFileRefEncoder>> sFileRefEncoderStack;

} // namespace

TPtr<TFileRefEncoder> TFileRefEncoder::Create(const TPtr<TFileRefMap> &map) {
    return TPtr<TFileRefEncoder>(new TFileRefEncoder(map));
}

void SEnterFileRefEncoder(const TPtr<TFileRefEncoder> &encoder) {
    if (encoder)
        sFileRefEncoderStack.push_back(encoder);
}

TPtr<TFileRefEncoder> SCurrentFileRefEncoder() {
    if (sFileRefEncoderStack.empty())
        return nullptr;
    return sFileRefEncoderStack.back();
}

void SResetFileRefEncoderStack(const TPtr<TFileRefEncoder> &encoder) {
    // Swapped out first, so that an encoder whose release reaches the stack finds it already empty.
    std::deque<TPtr<TFileRefEncoder>> released;
    released.swap(sFileRefEncoderStack);
    released.clear();
    SEnterFileRefEncoder(encoder);
}
