// The framework's XML reader on any bytes, with every handler switched on and each handler looking
// at what it is given. The reader throws nothing: refused input reaches OnError once; anything else
// is a finding, and so is a second error report or an element that ends without having started.

#include "document/TXmlParser.h"
#include "streams/LRawMemory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class TEveryHandler : public TXmlParser {
public:
    TEveryHandler() {
        for (const std::int32_t option : {kOptionNamespaces, kOptionDoctype, kOptionComments, kOptionElements,
                                          kOptionProcessingInstructions, kOptionCdata})
            SetOption(option, true);
    }

    void OnError(int, const TString &message) override {
        if (mErrors++ > 0)
            __builtin_trap();
        mSeen += message.Length();
    }
    void OnStartElement(const TXmlStringRef &name, const TXmlAttributes &attributes) override {
        mOpen.emplace_back(name.View());
        for (std::int32_t i = 0; i < attributes.mCount; ++i)
            mSeen += attributes.Name(i).ToString().Length() + attributes.Value(i).ToString().Length();
    }
    void OnEndElement(const TXmlStringRef &name) override {
        if (mOpen.empty())
            __builtin_trap();
        mOpen.pop_back();
        mSeen += static_cast<std::size_t>(name.mLength);
    }
    void OnCharacterData(const TXmlStringRef &text) override { mSeen += text.ToString().Length(); }
    void OnProcessingInstruction(const TXmlStringRef &target, const TXmlStringRef &data) override {
        mSeen += target.ToString().Length() + data.ToString().Length();
    }
    void OnComment(const TXmlStringRef &text) override { mSeen += text.ToString().Length(); }
    void OnStartNamespaceDecl(const TXmlStringRef &prefix, const TXmlStringRef &uri) override {
        mSeen += prefix.ToString().Length() + uri.ToString().Length();
    }
    void OnStartDoctypeDecl(const TXmlStringRef &name, const TXmlStringRef &systemId, const TXmlStringRef &publicId,
                            bool) override {
        mSeen += name.ToString().Length() + systemId.ToString().Length() + publicId.ToString().Length();
    }

private:
    int mErrors = 0;
    std::size_t mSeen = 0;
    std::vector<std::string> mOpen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const TPtr<LRawMemory> device = LRawMemory::Create();
    device->SetExternalBuffer(const_cast<std::uint8_t *>(data), size);
    device->Open(AStreamDevice::kOpenRead);
    device->SetQuietEndOfData(true);
    const TPtr<TEveryHandler> parser(new TEveryHandler);
    parser->SetSource(TPtr<AStreamDevice>(device.Get()));
    parser->Parse();
    return 0;
}
