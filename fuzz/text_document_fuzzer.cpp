// The text document reader on any bytes: the byte-order mark and header line, the root's class id,
// and for a class the registry can make, the root read into an object. A document or stream syntax
// error is the answer to bad input; anything else is a finding, and so is an object read that does
// not come back the same through the text writer and reader, in UTF-8 and in big-endian UTF-16.

#include "FuzzSupport.h"
#include "document/ACompound.h"
#include "document/TClassDescription.h"
#include "shared/base/TException.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzing::SStartDocuments();
    const TPtr<AStreamDevice> device = fuzzing::SBytesDevice(data, size);
    const fuzzing::TDocumentRead read(device);
    try {
        const TPtr<ATextStream> stream = fuzzing::SOpenTextDocument(device);
        TClassId root;
        stream->Read(root);
        const TClassDescription *description = TClassDescription::Find(root);
        if (description == nullptr || description->Factory() == nullptr)
            return 0;
        const TPtr<ACompound> object = description->Factory()();
        object->ReadText(*stream);
        fuzzing::SCheckRoundTrip(*object, 1);
        fuzzing::SCheckRoundTrip(*object, 3, 1);
    } catch (const TException &) {
    }
    return 0;
}
