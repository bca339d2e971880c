#pragma once
// TDocumentSchema: every compound class that documents of one version contain, with the members of
// each (the compound models). The current schema describes the running program's classes and is built
// from the class registry at start-up; a version schema describes an older document version and is
// read from the schema file among the application's resources.
//
// The schemas are process-wide and unguarded: the document layer uses them from one thread.

#include "document/TCompoundModel.h"
#include "document/TNameHashMap.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class AResourceManager;
class AStreamDevice;

class TDocumentSchema {
public:
    static constexpr std::int32_t kNotAssigned = std::numeric_limits<std::int32_t>::min();

    TDocumentSchema(std::int32_t translatorNumber, std::int32_t changeCount)
        : mTranslatorNumber(translatorNumber), mChangeCount(changeCount) {}
    // The indexes point into the models.
    TDocumentSchema(const TDocumentSchema &) = delete;
    TDocumentSchema &operator=(const TDocumentSchema &) = delete;

    // Replaces the models and empties the indexes, which pointed at the old ones; BuildIndexes
    // enters the new ones.
    void SetModels(std::vector<TCompoundModel> models);
    // Enters every model under its class name and under its XML name (the class name when it has
    // none). Of two models with one key the first stays.
    void BuildIndexes();

    // Null when no model has that key.
    const TCompoundModel *FindByName(const TString &className) const;
    const TCompoundModel *FindByXmlName(const TString &xmlName) const;

    std::int32_t TranslatorNumber() const noexcept { return mTranslatorNumber; }
    std::int32_t ChangeCount() const noexcept { return mChangeCount; }
    void SetTranslatorNumber(std::int32_t number) noexcept { mTranslatorNumber = number; }
    void SetChangeCount(std::int32_t count) noexcept { mChangeCount = count; }
    const std::vector<TCompoundModel> &Models() const noexcept { return mModels; }

private:
    std::int32_t mTranslatorNumber;
    std::int32_t mChangeCount;
    std::vector<TCompoundModel> mModels;
    TNameHashMap<const TCompoundModel *> mNameIndex;
    TNameHashMap<const TCompoundModel *> mXmlNameIndex;
};

// Null until the class registry is linked.
TDocumentSchema *SCurrentSchema();
// Indexes the schema, installs it and frees the previous one.
void SSetCurrentSchema(std::unique_ptr<TDocumentSchema> schema);
// The models of the used compound classes of the registry, sorted by class id, as the current schema
// with unassigned numbers. The last step of TClassDescription::LinkAll.
void SBuildCurrentSchema();

// The schema of a minor version, or null when there is no schema resource for it. The first request
// loads it; the answer, also a missing schema, is kept. A schema file that does not load throws the
// document error and nothing is kept.
TDocumentSchema *SSchemaOfVersion(const TString &minorVersion);
// The resource minorVersion + ".txt" of the schema resources, loaded; null when there is none or the
// name would lead out of the schema folder.
std::unique_ptr<TDocumentSchema> SLoadSchemaResource(const TString &minorVersion);
// Parses a schema file; a file that does not parse, or holds no schema, throws the document error at
// the device.
std::unique_ptr<TDocumentSchema> SLoadSchema(const TPtr<AStreamDevice> &device);

// Writes the schema file: the declaration, the root "ZorvantSchema" with "Version" 5, "TranslatorNumber"
// and, when above 0, "ChangeCount", then one element per model with one empty element per member. The
// path gets the extension of the schema file type when it has none.
void SWriteSchema(const TDocumentSchema &schema, const zorvant::filesystem::path &path);

// The resource manager of the schema files: the application's resources below "Schema", made on first
// use; null while the application has no resource manager. Setting one replaces it (null: made again
// on the next use).
TPtr<AResourceManager> SSchemaResources();
void SSetSchemaResources(const TPtr<AResourceManager> &manager);

// The folder schema files are written to: "Schema" in the application's resources folder.
zorvant::filesystem::path SSchemaFolder();
