/*
 * Turns bytes in memory into documents and back, in binary, text and XML form, so that one save
 * can be checked against a second. SStartDocuments has to run first, since a root class is looked
 * up in the registry it links. A read goes from a byte device through SReadDocument, which picks
 * the framing by format, finds the root's factory and fills a new object. The caller keeps a
 * TDocumentRead alive meanwhile, because the current document device is shared state.
 * SCheckRoundTrip chains SSaved, SReadBack and SSaved again, and a mismatch ends in
 * SRoundTripFailed, which stops the process.
 */
#include "FuzzSupport.h"

#include "appenv/ResourceManager.h"
#include "document/AComponentData.h"
#include "document/LGrowingMemory.h"
#include "document/SCurrentDocumentDevice.h"
#include "document/SThrowDocumentCorrupt.h"
#include "document/TClassDescription.h"
#include "document/TXmlCompoundParser.h"
#include "shared/base/TException.h"
#include "shared/base/TText.h"
#include "streams/LRawMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fuzzing {

namespace {

// The device points into its own mBytes, which is filled before the constructor body runs. Moving
// or copying such an object could leave the pointer at the old string's storage, so it is made
// once on the heap and shared by TPtr.
class TOwnedBytes : public LRawMemory {
public:
    explicit TOwnedBytes(std::string bytes) : mBytes(std::move(bytes)) {
        SetExternalBuffer(mBytes.data(), mBytes.size());
        Open(kOpenRead);
        SetQuietEndOfData(true);
    }

private:
    std::string mBytes;
};

// Every schema file the XML reader asks for is the current schema.
class TCurrentSchemaFiles : public AResourceManager {
public:
    explicit TCurrentSchemaFiles(std::string text) : mText(std::move(text)) {}

    bool FileExists(const TString &) override { return true; }
    bool FolderExists(const TString &) override { return false; }
    std::vector<TString> ListFiles(const TString &, const AFileTypes::TFileTypeMask &) override { return {}; }
    std::vector<TString> ListFolders(const TString &) override { return {}; }
    // mText is passed by value, so each call gives a new device with its own copy and its own
    // position.
    TPtr<AStreamDevice> OpenResource(const TString &) override { return SOwnedBytesDevice(mText); }
    TString GetFullPath(const TString &name) override { return name; }
    TString GetRelativeName(const TString &fullPath) override { return fullPath; }

private:
    std::string mText;
};

} // namespace

// Written into a folder of its own, read and removed.
std::string SCurrentSchemaText() {
    // mkdtemp needs the six X's at the end and writes the real name over them, hence a string that
    // can be changed.
    std::string folder = (std::filesystem::temp_directory_path() / "zrv-fuzz-schema-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        std::abort();
    const std::filesystem::path file = std::filesystem::path(folder) / "current.txt";
    SWriteSchema(*SCurrentSchema(), zorvant::filesystem::path(file.u16string()));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The text is already copied out, and a POSIX system lets a file that is still open be
    // removed.
    std::filesystem::remove_all(folder);
    return text.str();
}

namespace {

constexpr std::uint8_t kLittleEndianMagic[4] = {0xD7, 0x4C, 0x56, 0x78};
constexpr std::uint8_t kBigEndianMagic[4] = {0xD7, 0x4C, 0x12, 0x34};

} // namespace

void SStartDocuments() {
    static const bool started = [] {
        TClassDescription::LinkAll();
        // Both numbers are set before SCurrentSchemaText writes the schema, so the text served to
        // the XML reader is written from the numbered schema.
        SCurrentSchema()->SetChangeCount(0);
        SCurrentSchema()->SetTranslatorNumber(0);
        SSetSchemaResources(TPtr<AResourceManager>(new TCurrentSchemaFiles(SCurrentSchemaText())));
        return true;
    }();
    (void)started;
}

// The pool members are built before this body runs, and the destructor's body clears the device
// before they go.
TDocumentRead::TDocumentRead(const TPtr<AStreamDevice> &device) { SSetCurrentDocumentDevice(device); }

// Sets null, not the device that was current before: once an inner read ends, an outer one no
// longer has a current device.
TDocumentRead::~TDocumentRead() { SSetCurrentDocumentDevice(nullptr); }

TPtr<AStreamDevice> SBytesDevice(const std::uint8_t *data, std::size_t size) {
    const TPtr<LRawMemory> device = LRawMemory::Create();
    // The cast only satisfies the parameter type; the device is opened for reading.
    device->SetExternalBuffer(const_cast<std::uint8_t *>(data), size);
    device->Open(AStreamDevice::kOpenRead);
    device->SetQuietEndOfData(true);
    return TPtr<AStreamDevice>(device.Get());
}

TPtr<AStreamDevice> SOwnedBytesDevice(std::string bytes) {
    return TPtr<AStreamDevice>(new TOwnedBytes(std::move(bytes)));
}

// The two magics differ only in their last two bytes, and the fifth byte is the version: D7 4C 12
// 34 05 gives swap 1 and version 5.
std::optional<TBinaryDocument> SReadBinaryDocument(const TPtr<AStreamDevice> &device) {
    std::uint8_t head[5] = {};
    std::int32_t got = 0;
    if (!device->Read(head, 5, &got) || got != 5)
        return std::nullopt;
    int swap = 0;
    if (std::equal(head, head + 4, kBigEndianMagic))
        swap = 1;
    else if (!std::equal(head, head + 4, kLittleEndianMagic))
        return std::nullopt;

    TBinaryDocument document;
    document.mStream = TPtr<ABinStream>(new ABinStream(TPtr<AStreamDevice>(device), swap));
    ABinStream &stream = *document.mStream;
    // Set before the first value is read, so the stamp, root id and class table are all read under
    // the document's own version.
    stream.SetVersion(head[4]);
    int stamp = 0;
    // Read only to move past it; the value is not used.
    stream.Read(stamp);
    stream.Read(document.mRoot);

    // An entry takes at least a class id byte and a count; a member at least a count and a byte.
    int entries = 0;
    stream.Read(entries);
    // The count comes straight from the input, so it is checked before the loop trusts it. Five is
    // one class id byte plus a four-byte count.
    if (!stream.CanStillHold(entries, 5))
        stream.ThrowArrayPastEnd();
    std::vector<TCompoundModel> models;
    for (int i = 0; i < entries; ++i) {
        TCompoundModel model;
        stream.Read(model.mClassId);
        // One number serves two purposes: below zero it is the kind of a class without a member
        // list, otherwise the count of name and class id pairs that follow. So -3 ends the entry
        // at once, 2 reads two pairs, and 0 gives a class with no members.
        int kindOrCount = 0;
        stream.Read(kindOrCount);
        if (kindOrCount < 0) {
            model.mKind = kindOrCount;
        } else {
            if (!stream.CanStillHold(kindOrCount, 5))
                stream.ThrowArrayPastEnd();
            for (int m = 0; m < kindOrCount; ++m) {
                TCompoundModel::TMemberModel member;
                stream.Read(member.mName);
                stream.Read(member.mClassId);
                model.mMembers.push_back(std::move(member));
            }
        }
        models.push_back(std::move(model));
    }
    document.mSchema = std::make_unique<TDocumentSchema>(0, 0);
    document.mSchema->SetModels(std::move(models));
    document.mSchema->BuildIndexes();
    return document;
}

TPtr<ATextStream> SOpenTextDocument(const TPtr<AStreamDevice> &device) {
    TPtr<ATextStream> stream(new ATextStream);
    stream->SetDevice(device);
    std::uint8_t mark[2] = {};
    std::int32_t got = 0;
    if (device->Read(mark, 2, &got) && got == 2 && (mark[0] == 0xFF && mark[1] == 0xFE))
        stream->SetUtf16(false);
    else if (got == 2 && mark[0] == 0xFE && mark[1] == 0xFF)
        stream->SetUtf16(true);
    else {
        // Without a mark the two bytes belong to the text, so they are read again as UTF-8.
        device->SetPosition(0);
        stream->SetUtf8();
    }
    TString header;
    stream->ReadLine(header);
    return stream;
}

std::string SSaved(ACompound &compound, std::int32_t format, std::int32_t byteOrder) {
    const TPtr<LGrowingMemory> device = LGrowingMemory::Create();
    device->Open(AStreamDevice::kOpenWrite);
    compound.Save(TPtr<AStreamDevice>(device.Get()), format, 0, byteOrder, true);
    return std::string(device->Bytes().begin(), device->Bytes().end());
}

// The text printed stops at the first zero byte, which a binary document soon has; the size tells
// the real length.
void SRoundTripFailed(const std::string &what, const std::string &saved) {
    std::fprintf(stderr, "Round trip failed: %s\nSaved (%zu bytes):\n%s\n", what.c_str(), saved.size(), saved.c_str());
    __builtin_trap();
}

TPtr<ACompound> SReadDocument(const TPtr<AStreamDevice> &device, std::int32_t format) {
    const TClassDescription *description = nullptr;
    const auto made = [&](const TClassId &root) {
        description = TClassDescription::Find(root);
        return description != nullptr && description->Factory() != nullptr ? description->Factory()() : nullptr;
    };
    if (format == 0) {
        std::optional<TBinaryDocument> document = SReadBinaryDocument(device);
        if (!document)
            return nullptr;
        const TPtr<ACompound> object = made(document->mRoot);
        if (object)
            object->ReadBinary(*document->mStream, document->mSchema.get());
        return object;
    }
    if (format == 4) {
        TPtr<LAbstractNode> node;
        {
            const TPtr<TXmlCompoundParser> parser(new TXmlCompoundParser);
            parser->SetSource(device);
            parser->Parse();
            // A parse error is turned into a TException, so callers catch one type for a refusal
            // in any form.
            if (parser->HasError())
                throw TException(TText(parser->ErrorText()));
            node = parser->DocumentNode();
        }
        const TPtr<ACompound> object = node ? made(node->ClassId()) : nullptr;
        if (object) {
            const TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device), 0));
            object->LoadCompoundFromNode(*node, *stream);
        }
        return object;
    }
    // Formats 1 to 3 share this path, since the mark in the bytes, not the format number, tells
    // the encoding.
    const TPtr<ATextStream> stream = SOpenTextDocument(device);
    TClassId root;
    stream->Read(root);
    const TPtr<ACompound> object = made(root);
    if (object)
        object->ReadText(*stream);
    return object;
}

TPtr<ACompound> SReadBack(const ACompound &original, const std::string &saved, std::int32_t format) {
    const TPtr<AStreamDevice> device = SOwnedBytesDevice(saved);
    const TDocumentRead read(device);
    TPtr<ACompound> object;
    try {
        object = SReadDocument(device, format);
    } catch (const TException &error) {
        SRoundTripFailed(error.GetMessage().ToStdString(), saved);
    }
    if (!object || object->ClassDescription() != original.ClassDescription())
        SRoundTripFailed("no document of the class", saved);
    return object;
}

// The byte order is passed to the saves only; the reader finds it in the bytes. Comparing two
// saves needs no way of comparing objects.
void SCheckRoundTrip(ACompound &compound, std::int32_t format, std::int32_t byteOrder) {
    const std::string saved = SSaved(compound, format, byteOrder);
    const TPtr<ACompound> again = SReadBack(compound, saved, format);
    const std::string savedAgain = SSaved(*again, format, byteOrder);
    if (savedAgain != saved)
        SRoundTripFailed("saved again differently:\n" + savedAgain, saved);
}

} // namespace fuzzing
