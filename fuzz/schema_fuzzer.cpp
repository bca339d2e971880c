// The schema reader on any bytes. A document error is the answer to a refused file; anything else is
// a finding. A schema that loads is also asked for every model by both of its names, as the readers
// ask it.

#include "FuzzSupport.h"
#include "document/TDocumentSchema.h"
#include "shared/base/TException.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzing::SStartDocuments();
    try {
        const std::unique_ptr<TDocumentSchema> schema = SLoadSchema(fuzzing::SBytesDevice(data, size));
        for (const TCompoundModel &model : schema->Models()) {
            if (schema->FindByName(model.mClassId.Name()) == nullptr)
                __builtin_trap();
            const TString &xmlName = model.mExternalName.IsEmpty() ? model.mClassId.Name() : model.mExternalName;
            if (schema->FindByXmlName(xmlName) == nullptr)
                __builtin_trap();
        }
    } catch (const TException &) {
    }
    return 0;
}
