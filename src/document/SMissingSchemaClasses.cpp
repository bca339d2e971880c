/*
 * Looks the class name up in the current schema and inserts it into a function-local static set;
 * having no schema counts as missing too.
 */
#include "document/SMissingSchemaClasses.h"

#include "document/TDocumentSchema.h"

std::set<TString> &SMissingSchemaClasses() {
    static std::set<TString> classes;
    return classes;
}

void SCheckClassInCurrentSchema(const TClassId &classId) {
    const TDocumentSchema *schema = SCurrentSchema();
    if (schema == nullptr || schema->FindByName(classId.Name()) == nullptr)
        SMissingSchemaClasses().insert(classId.Name());
}
