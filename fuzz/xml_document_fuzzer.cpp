// The XML document reader on any bytes: the document read into a node tree by the schema of its
// minor version (here always the current schema), then, for a root class the registry can make,
// loaded into an object. Refused input ends in the parser's error text; anything else is a finding,
// and so is an object loaded that does not come back the same through the XML writer and reader.

#include "FuzzSupport.h"
#include "document/ACompound.h"
#include "document/TClassDescription.h"
#include "document/TXmlCompoundParser.h"
#include "shared/base/TException.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzing::SStartDocuments();
    const TPtr<AStreamDevice> device = fuzzing::SBytesDevice(data, size);
    const fuzzing::TDocumentRead read(device);
    try {
        TPtr<LAbstractNode> node;
        {
            const TPtr<TXmlCompoundParser> parser(new TXmlCompoundParser);
            parser->SetSource(device);
            parser->Parse();
            if (parser->HasError())
                return 0;
            node = parser->DocumentNode();
        }
        if (!node)
            return 0;
        const TClassDescription *description = TClassDescription::Find(node->ClassId());
        if (description == nullptr || description->Factory() == nullptr)
            return 0;
        const TPtr<ACompound> object = description->Factory()();
        const TPtr<ABinStream> stream(new ABinStream(TPtr<AStreamDevice>(device), 0));
        object->LoadCompoundFromNode(*node, *stream);
        fuzzing::SCheckRoundTrip(*object, 4);
    } catch (const TException &) {
    }
    return 0;
}
