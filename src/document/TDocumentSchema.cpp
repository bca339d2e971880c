/*
 * Builds, loads, caches and writes the sets of compound models that describe a document's classes.
 * The current schema is copied from the class registry, while a version's schema is parsed from a
 * text resource on first request and then kept in a process-wide cache. Either way the models must
 * be in place before BuildIndexes runs, since lookups go through two hash maps that point into the
 * model vector. Writing walks the same models and turns each into an XML element with its members
 * nested inside.
 */
#include "document/TDocumentSchema.h"

#include "appenv/AppEnv.h"
#include "appenv/ResourceManager.h"
#include "document/AXmlStream.h"
#include "document/TClassDescription.h"
#include "document/TXmlSchemaParser.h"
#include "streams/AStreamDevice.h"
#include "streams/LFile.h"

#include <algorithm>
#include <utility>

namespace {

std::unique_ptr<TDocumentSchema> &CurrentSchema() {
    static std::unique_ptr<TDocumentSchema> schema;
    return schema;
}

// Per minor version; null for a version without a schema resource, so it is not looked up again.
TNameHashMap<std::unique_ptr<TDocumentSchema>> &SchemaCache() {
    static TNameHashMap<std::unique_ptr<TDocumentSchema>> cache;
    return cache;
}

TPtr<AResourceManager> &SchemaResourceManager() {
    static TPtr<AResourceManager> manager;
    return manager;
}

constexpr std::int32_t kSchemaFileVersion = 5;
constexpr std::int32_t kSchemaFileType = 22;

void WriteMember(AXmlStream &stream, const TCompoundModel::TMemberModel &member) {
    const bool named = !member.mExternalName.IsEmpty();
    // The external name, when there is one, becomes the element name and the real name moves to an
    // attribute: member "a" with external name "b" is written as element "b" with InternalName
    // "a". Without one the element is "a" and InternalName is left out.
    stream.BeginElement(named ? member.mExternalName : member.mName);
    stream.WriteAttribute("Class", member.mClassId.Name());
    stream.WriteAttribute("Type", TString::FromInt(member.mType));
    if (member.mType == NClassKind::kArray)
        stream.WriteAttribute("ArrayTranslator", member.mTranslatorClassId.Name());
    if (named)
        stream.WriteAttribute("InternalName", member.mName);
    stream.EndElement();
}

void WriteModel(AXmlStream &stream, const TCompoundModel &model) {
    const bool named = !model.mExternalName.IsEmpty();
    stream.BeginElement(named ? model.mExternalName : model.mClassId.Name());
    if (named)
        stream.WriteAttribute("InternalName", model.mClassId.Name());
    for (const TCompoundModel::TMemberModel &member : model.mMembers)
        WriteMember(stream, member);
    stream.EndElement();
}

} // namespace

void TDocumentSchema::SetModels(std::vector<TCompoundModel> models) {
    // The indexes go first because replacing the vector destroys the models they point at. Until
    // BuildIndexes runs again, both lookups return null.
    mNameIndex = {};
    mXmlNameIndex = {};
    mModels = std::move(models);
}

void TDocumentSchema::BuildIndexes() {
    for (const TCompoundModel &model : mModels) {
        mNameIndex.Insert(model.mClassId.Name(), &model);
        // Entering the class name when there is no external name lets FindByXmlName find each
        // model by the element name WriteModel gives it, unless an earlier model holds that key.
        mXmlNameIndex.Insert(model.mExternalName.IsEmpty() ? model.mClassId.Name() : model.mExternalName, &model);
    }
}

const TCompoundModel *TDocumentSchema::FindByName(const TString &className) const {
    // The map stores pointers, so Find returns a pointer to a pointer, which is null when the key
    // is missing and has to be tested before it is followed.
    const TCompoundModel *const *found = mNameIndex.Find(className);
    return found != nullptr ? *found : nullptr;
}

const TCompoundModel *TDocumentSchema::FindByXmlName(const TString &xmlName) const {
    const TCompoundModel *const *found = mXmlNameIndex.Find(xmlName);
    return found != nullptr ? *found : nullptr;
}

TDocumentSchema *SCurrentSchema() { return CurrentSchema().get(); }

void SSetCurrentSchema(std::unique_ptr<TDocumentSchema> schema) {
    // Needs a non-null schema. Indexing one that is already indexed changes nothing, because
    // Insert refuses a name it holds, and moving the unique_ptr leaves the models where the
    // indexes point.
    schema->BuildIndexes();
    CurrentSchema() = std::move(schema);
}

void SBuildCurrentSchema() {
    std::vector<TCompoundModel> models;
    // Models are copied, so the schema does not depend on the descriptions afterwards. Compound
    // classes that are unused or have no model are left out.
    for (const TClassDescription *description : TClassDescription::Registry())
        if (description->Kind() == NClassKind::kCompound && description->IsUsed() && description->Model() != nullptr)
            models.push_back(*description->Model());
    // Being stable, the sort keeps registry order between equal class ids, and that order decides
    // which of them BuildIndexes enters.
    std::stable_sort(models.begin(), models.end(),
                     [](const TCompoundModel &a, const TCompoundModel &b) { return a.mClassId < b.mClassId; });
    auto schema = std::make_unique<TDocumentSchema>(TDocumentSchema::kNotAssigned, TDocumentSchema::kNotAssigned);
    schema->SetModels(std::move(models));
    schema->BuildIndexes();
    SSetCurrentSchema(std::move(schema));
}

TDocumentSchema *SSchemaOfVersion(const TString &minorVersion) {
    TNameHashMap<std::unique_ptr<TDocumentSchema>> &cache = SchemaCache();
    // A hit may hold a null schema, which is the remembered answer for a missing resource.
    // Replacing the resource manager therefore affects only versions that have no answer yet.
    if (std::unique_ptr<TDocumentSchema> *cached = cache.Find(minorVersion))
        return cached->get();
    std::unique_ptr<TDocumentSchema> loaded = SLoadSchemaResource(minorVersion);
    // Taken before the move empties the unique_ptr. The pointer stays good when later insertions
    // move the map's entries, since only the owning pointers move and not the schemas. If loading
    // throws, Insert is not reached and the next request tries again.
    TDocumentSchema *schema = loaded.get();
    cache.Insert(minorVersion, std::move(loaded));
    return schema;
}

std::unique_ptr<TDocumentSchema> SLoadSchemaResource(const TString &minorVersion) {
    TString name = minorVersion;
    name += ".txt";
    // The version text comes from the document being read: one that would lead out of the schema
    // folder names no schema.
    if (!SIsSafeResourceName(name))
        return nullptr;
    const TPtr<AResourceManager> resources = SSchemaResources();
    if (!resources || !resources->FileExists(name))
        return nullptr;
    const TPtr<AStreamDevice> device = resources->OpenResource(name);
    std::unique_ptr<TDocumentSchema> schema;
    try {
        schema = SLoadSchema(device);
    } catch (...) {
        // The parser's error leaves through here as well, so the device is closed on both paths
        // and the original exception is passed on.
        device->Close();
        throw;
    }
    device->Close();
    return schema;
}

std::unique_ptr<TDocumentSchema> SLoadSchema(const TPtr<AStreamDevice> &device) {
    TPtr<TXmlSchemaParser> parser(new TXmlSchemaParser);
    parser->SetSource(device);
    std::unique_ptr<TDocumentSchema> schema = parser->ReadSchema();
    schema->BuildIndexes();
    return schema;
}

// A failed write leaves the device unclosed, so the safe save puts nothing in place of the file.
void SWriteSchema(const TDocumentSchema &schema, const zorvant::filesystem::path &path) {
    const TPtr<LFile> file = LFile::Create();
    file->SetPath(path);
    file->SetPathWithFileType(kSchemaFileType);
    file->Open(AStreamDevice::kOpenWrite);
    const TPtr<AXmlStream> stream(new AXmlStream);
    stream->SetDevice(TPtr<AStreamDevice>(file.Get()));
    stream->WriteDeclaration();
    stream->BeginElement(TString("ZorvantSchema"));
    stream->WriteAttribute("Version", TString::FromInt(kSchemaFileVersion));
    stream->WriteAttribute("TranslatorNumber", TString::FromInt(schema.TranslatorNumber()));
    // The unassigned count is the lowest 32-bit integer, so it is left out here just as 0 is.
    if (schema.ChangeCount() > 0)
        stream->WriteAttribute("ChangeCount", TString::FromInt(schema.ChangeCount()));
    for (const TCompoundModel &model : schema.Models())
        WriteModel(*stream, model);
    stream->EndElement();
    stream->NewlineAndReset();
    file->Close();
}

TPtr<AResourceManager> SSchemaResources() {
    TPtr<AResourceManager> &manager = SchemaResourceManager();
    // Nothing is stored while there is no default manager, so each call tries again until one
    // exists.
    if (!manager) {
        const TPtr<AResourceManager> resources = AResourceManager::SGetDefault();
        if (resources)
            manager = AResourceManager::SCreateNested(resources, TString("Schema"));
    }
    return manager;
}

void SSetSchemaResources(const TPtr<AResourceManager> &manager) { SchemaResourceManager() = manager; }

// Empty without an application environment, rather than a folder relative to wherever the process runs.
zorvant::filesystem::path SSchemaFolder() {
    const auto environment = NAppEnv::SGetAppEnv();
    if (!environment)
        return {};
    const zorvant::filesystem::path resources = environment->GetResourcesFolder();
    // An empty folder is returned as it is, because appending to it would give the relative path
    // "Schema".
    return resources.empty() ? resources : resources / zorvant::filesystem::path(u"Schema");
}
