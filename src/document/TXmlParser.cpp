/*
 * Forwards parsing, position, stop and option calls to one stub that does the XML reading, and
 * provides the text and attribute helpers for handlers. The source set beforehand is stored here
 * and reaches the stub only when Parse runs.
 */
#include "document/TXmlParser.h"

#include "document/LExpatStub.h"
#include "shared/system/CLocaleFormat.h"
#include "streams/AStreamDevice.h"

#include <cstring>
#include <string>

TXmlStringRef TXmlStringRef::FromCString(const char *text) {
    if (text == nullptr)
        return {};
    return {text, static_cast<std::int32_t>(std::strlen(text))};
}

std::int32_t TXmlStringRef::ToInt() const {
    // The data is length-counted, not terminated.
    const std::string text(mData, static_cast<std::size_t>(mLength));
    // The zero stays when no number is found: "12px" gives 12 and "px" gives 0.
    int value = 0;
    SScanfCLocale(text.c_str(), "%d", &value);
    return value;
}

const char *TXmlAttributes::Find(std::string_view name) const {
    // Names and values alternate in one flat array, so pair 1 has its name at index 2 and its
    // value at index 3.
    for (std::int32_t i = 0; i < mCount; ++i)
        if (Name(i).Equals(name))
            return mPairs[2 * i + 1];
    return nullptr;
}

// The stub receives this parser so that it can call the handlers.
TXmlParser::TXmlParser() : mStub(new LExpatStub(this)) {}

TXmlParser::~TXmlParser() = default;

void TXmlParser::SetSource(const TPtr<AStreamDevice> &source) { mSource = source; }

TPtr<AStreamDevice> TXmlParser::Source() { return mSource; }

void TXmlParser::Position(int &line, int &column) { mStub->Position(line, column); }

void TXmlParser::Parse() {
    // Held for the whole parse, so a handler that replaces the source does not free the device
    // being read.
    TPtr<AStreamDevice> source = mSource;
    mStub->Parse(source.Get());
}

void TXmlParser::Stop() { mStub->Stop(); }

void TXmlParser::StopWithError(const TString &message) { mStub->StopWithError(message); }

void TXmlParser::SetOption(std::int32_t kind, bool on) {
    const std::uint8_t value = on ? 1 : 0;
    switch (kind) {
    case kOptionNamespaces:
        mStub->mNamespacesOn = value;
        break;
    case kOptionDoctype:
        mStub->mDoctypeOn = value;
        break;
    // Both kinds write the same switch, so the later call decides.
    case kOptionComments:
    case kOptionCommentsToo:
        mStub->mCommentsOn = value;
        break;
    case kOptionElements:
        mStub->mElementsOn = value;
        break;
    case kOptionProcessingInstructions:
        mStub->mProcessingInstructionsOn = value;
        break;
    case kOptionCdata:
        mStub->mCdataOn = value;
        break;
    // An unknown kind changes nothing.
    default:
        break;
    }
}
