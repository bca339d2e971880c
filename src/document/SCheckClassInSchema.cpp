/*
 * Looks a class up by name in the current schema and remembers the name in a function-local static
 * list when there is no schema, no model or no member in it.
 */
#include "document/SCheckClassInSchema.h"

#include "document/TClassDescription.h"
#include "document/TDocumentSchema.h"

#include <algorithm>

std::vector<TString> &SClassesMissingFromSchema() {
    static std::vector<TString> missing;
    return missing;
}

void SCheckClassInSchema(const TClassDescription &description) {
    const TString &name = description.ClassId().Name();
    const TDocumentSchema *schema = SCurrentSchema();
    const TCompoundModel *model = schema ? schema->FindByName(name) : nullptr;
    if (model != nullptr && !model->mMembers.empty())
        return;
    std::vector<TString> &missing = SClassesMissingFromSchema();
    // Searching before appending keeps each name once and in order of discovery.
    if (std::find(missing.begin(), missing.end(), name) == missing.end())
        missing.push_back(name);
}
