#include "document/SCompoundModelOf.h"

#include "document/SThrowDocumentError.h"
#include "document/TClassDescription.h"
#include "document/TCompoundModel.h"
#include "document/TDocumentSchema.h"
#include "shared/base/TText.h"

const TCompoundModel &SCompoundModelOf(const TString &className, const TDocumentSchema *schema, AStreamDevice *device) {
    const TCompoundModel *model = nullptr;
    if (schema != nullptr) {
        model = schema->FindByName(className);
    } else if (const TClassDescription *description = TClassDescription::Find(className)) {
        model = description->Model();
    }
    if (model == nullptr)
        SThrowDocumentErrorAt(device, TText::Format(TText("Missing compound model for class \"$1\""), className));
    return *model;
}
