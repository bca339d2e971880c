/*
 * Takes the model from one source: a schema, when given, decides alone, and the class registry is
 * asked only without one.
 */
#include "document/SCompoundModelOf.h"

#include "document/SThrowDocumentError.h"
#include "document/TClassDescription.h"
#include "document/TDocumentSchema.h"
#include "shared/base/SFormat.h"

const TCompoundModel &SCompoundModelOf(const TString &className, const TDocumentSchema *schema, AStreamDevice *device) {
    const TCompoundModel *model = nullptr;
    if (schema != nullptr) {
        model = schema->FindByName(className);
    } else if (const TClassDescription *description = TClassDescription::Find(className)) {
        model = description->Model();
    }
    // Also catches a registered class whose Model() is null. The call does not return, so the
    // dereference below has a model.
    if (model == nullptr)
        SThrowDocumentErrorAt(device, SFormat(TFormatter("Missing compound model for class \"$1\"").Arg(className)));
    return *model;
}
