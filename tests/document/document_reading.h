#pragma once
// Reading saved documents back in the tests, for each form as its reader takes it: the binary head
// and class table before the root's body, the text header line before the root's class id, and the
// XML document through TXmlCompoundParser under a schema that the test gives for every minor
// version. The document layer leaves these framings to its callers.

#include "appenv/ResourceManager.h"
#include "document/ABinStream.h"
#include "document/ACompound.h"
#include "document/ATextStream.h"
#include "document/TClassDescription.h"
#include "document/TDocumentSchema.h"
#include "document/TXmlCompoundParser.h"
#include "document_stream_device.h"
#include "shared/base/TText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace document_testing {

// Every schema file is the given text, for as long as the scope lives. Loaded schemas stay cached by
// their minor version, so one test program gives one text for the documents it saves.
class TSchemaTextScope {
public:
    explicit TSchemaTextScope(std::string text) : mFiles(new TFiles(std::move(text))) {
        SSetSchemaResources(TPtr<AResourceManager>(mFiles.Get()));
    }
    ~TSchemaTextScope() { SSetSchemaResources(nullptr); }
    TSchemaTextScope(const TSchemaTextScope &) = delete;
    TSchemaTextScope &operator=(const TSchemaTextScope &) = delete;

private:
    class TFiles : public AResourceManager {
    public:
        explicit TFiles(std::string text) : mText(std::move(text)) {}
        bool FileExists(const TString &) override { return true; }
        bool FolderExists(const TString &) override { return false; }
        std::vector<TString> ListFiles(const TString &, const AFileTypes::TFileTypeMask &) override { return {}; }
        std::vector<TString> ListFolders(const TString &) override { return {}; }
        TPtr<AStreamDevice> OpenResource(const TString &) override {
            TPtr<TByteDevice> device = TByteDevice::MakeText(mText);
            device->mWritable = false;
            return TPtr<AStreamDevice>(device.Get());
        }
        TString GetFullPath(const TString &name) override { return name; }
        TString GetRelativeName(const TString &fullPath) override { return fullPath; }

    private:
        std::string mText;
    };
    TPtr<TFiles> mFiles;
};

// The document of the form (0 binary, 1 to 3 text, 4 XML) read into a new object of the root's
// class; readers' refusals pass as their TException, the XML reader's with its error text.
inline TPtr<ACompound> ReadDocument(const std::vector<std::uint8_t> &bytes, std::int32_t format,
                                    const ACompound &root) {
    TPtr<TByteDevice> device = TByteDevice::Make(bytes);
    device->mWritable = false;
    const TPtr<AStreamDevice> source(device.Get());
    const TPtr<ACompound> object = root.CreateInstance();
    if (format == 0) {
        // Magic, format byte and version stamp, then the root's class id and the class table, which
        // the registry's models stand for here.
        device->mPosition = 9;
        TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(source), bytes[2] == 0x12 ? 1 : 0));
        stream->SetVersion(5);
        TClassId rootClass;
        stream->Read(rootClass);
        int entries = 0;
        stream->Read(entries);
        for (int entry = 0; entry < entries; ++entry) {
            TClassId entryClass;
            stream->Read(entryClass);
            int kindOrCount = 0;
            stream->Read(kindOrCount);
            for (int member = 0; member < kindOrCount; ++member) {
                TString name;
                stream->Read(name);
                stream->Read(entryClass);
            }
        }
        object->ReadBinary(*stream, nullptr);
        return object;
    }
    if (format == 4) {
        const TPtr<TXmlCompoundParser> parser(new TXmlCompoundParser);
        parser->SetSource(source);
        parser->Parse();
        if (parser->HasError())
            throw TException(TText(parser->ErrorText()));
        const TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(source), 0));
        object->LoadCompoundFromNode(*parser->DocumentNode(), *stream);
        return object;
    }
    const TPtr<ATextStream> stream(new ATextStream);
    stream->SetDevice(source);
    if (format == 3)
        stream->SetUtf16(bytes.size() > 1 && bytes[0] == 0xFE);
    else
        stream->SetUtf8();
    device->mPosition = format == 3 ? 2 : 0;
    TString header;
    stream->ReadLine(header);
    TClassId rootClass;
    stream->Read(rootClass);
    if (!(rootClass == root.ClassDescription()->ClassId()))
        throw TException(TText("another root class"));
    object->ReadText(*stream);
    return object;
}

} // namespace document_testing
