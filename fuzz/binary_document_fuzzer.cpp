// The binary document reader on any bytes: the head and class table, then the body read into a node
// tree by the document's own class table, as a document of an older version is read before its
// version steps, and, for a root class the registry can make, read once more into an object by the
// same table and loaded from the node tree. A document error is the answer to bad input; a crash, a
// sanitizer report, any other exception or memory far beyond the input's size is a finding, and so
// is an object read that does not come back the same through the binary writer and reader.

#include "FuzzSupport.h"
#include "document/ACompound.h"
#include "document/LAbstractNode.h"
#include "document/SReadNode.h"
#include "document/TClassDescription.h"
#include "shared/base/TException.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzing::SStartDocuments();
    const TPtr<AStreamDevice> device = fuzzing::SBytesDevice(data, size);
    const fuzzing::TDocumentRead read(device);
    try {
        std::optional<fuzzing::TBinaryDocument> document = fuzzing::SReadBinaryDocument(device);
        if (!document)
            return 0;
        ABinStream &stream = *document->mStream;
        const std::int64_t body = device->GetPosition();
        TPtr<LAbstractNode> node;
        try {
            node = SReadNode(stream, document->mRoot, document->mSchema.get());
        } catch (const TException &) {
        }
        const TClassDescription *description = TClassDescription::Find(document->mRoot);
        if (description == nullptr || description->Factory() == nullptr)
            return 0;
        if (node) {
            const TPtr<ACompound> loaded = description->Factory()();
            try {
                loaded->LoadCompoundFromNode(*node, stream);
            } catch (const TException &) {
            }
        }
        device->SetPosition(body);
        const TPtr<ACompound> object = description->Factory()();
        object->ReadBinary(stream, document->mSchema.get());
        fuzzing::SCheckRoundTrip(*object, 0, data[2] == 0x12 ? 1 : 0);
    } catch (const TException &) {
    }
    return 0;
}
