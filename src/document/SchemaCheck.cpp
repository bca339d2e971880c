/*
 * Loads the stored schema, compares it with the current one model by model, and supplies the
 * reactions to each outcome. SCompareWithSchemaFile only reports a state and shows nothing; the
 * caller then picks a dialog, a logged exit or a fatal error. One debug option is shared by the
 * reactions to a missing schema and the prompt for a changed one.
 */
#include "document/SchemaCheck.h"

#include "appenv/DebugOptions.h"
#include "appenv/Messages.h"
#include "diagnostics/log_line.h"
#include "shared/base/FatalExit.h"
#include "shared/base/TException.h"
#include "streams/LFile.h"

#include <algorithm>

namespace {

// Only the presence of the option counts; its value is not looked at.
bool SkipMissingSchemaWarning() { return SFindCurrentDebugOption("SkipMissingSchemaWarning") != nullptr; }

bool SameMembers(const TCompoundModel::TMemberModel &a, const TCompoundModel::TMemberModel &b) {
    return a.mName == b.mName && a.mExternalName == b.mExternalName && a.mClassId == b.mClassId &&
           a.mTranslatorClassId == b.mTranslatorClassId && a.mType == b.mType;
}

bool SameModels(const TCompoundModel &a, const TCompoundModel &b) {
    // The four-iterator form also compares the lengths, so a model with an extra member is unequal
    // and nothing is read past the shorter list. Order matters: members a, b differ from b, a.
    return a.mClassId == b.mClassId && a.mExternalName == b.mExternalName && a.mKind == b.mKind &&
           std::equal(a.mMembers.begin(), a.mMembers.end(), b.mMembers.begin(), b.mMembers.end(), SameMembers);
}

[[noreturn]] void LogAndTerminate(const char *line) {
    zorvant::logging::openErrorLine() << line;
    STerminateProcess();
}

} // namespace

bool SSchemasEqual(const TDocumentSchema &a, const TDocumentSchema &b) {
    return std::equal(a.Models().begin(), a.Models().end(), b.Models().begin(), b.Models().end(), SameModels);
}

TSchemaFileState SCompareWithSchemaFile(const TDocumentSchema &schema, const zorvant::filesystem::path &file) {
    const TPtr<LFile> device = LFile::Create();
    device->SetPath(file);
    // Tested before opening, since a TException from Open would be taken for kCorrupt below.
    if (!device->Exists())
        return TSchemaFileState::kMissing;
    std::unique_ptr<TDocumentSchema> stored;
    // A TException from opening, loading or closing gives kCorrupt; exceptions of other types pass
    // through to the caller.
    try {
        device->Open(AStreamDevice::kOpenRead);
        stored = SLoadSchema(TPtr<AStreamDevice>(device.Get()));
        device->Close();
    } catch (const TException &) {
        return TSchemaFileState::kCorrupt;
    }
    return SSchemasEqual(schema, *stored) ? TSchemaFileState::kSame : TSchemaFileState::kChanged;
}

void SSchemaMissingPrompt(const TString &schemaPath) {
    if (SkipMissingSchemaWarning())
        return;
    SMessageBox(kPlainMessage,
                TText("No schema for current version.\n\nI'll write one now ($1); don't forget to add it to git and "
                      "commit it."),
                schemaPath);
}

void SSchemaCorruptMessage(const TString &schemaPath) {
    SMessageBox(kPlainMessage, TText("Current Schema ($1) is corrupt! This is a serious error and needs to be fixed. "),
                schemaPath);
    STerminateProcess();
}

void SSchemaChangedPrompt() {
    // Returns just as an answer of 0 does, so the caller cannot tell a silenced prompt from a
    // confirmed one.
    if (SkipMissingSchemaWarning())
        return;
    const std::int32_t answer = SMessageBox(kQuestionMessage,
                                            TText(u"Current schema has changed. Consider whether you need a document "
                                                  u"translator!\n\nOverwrite current schema? (Click \u201CNo\u201D "
                                                  u"to exit.)"),
                                            TString());
    // Only the answer 0 lets the caller go on; every other value ends the process.
    if (answer != 0)
        STerminateProcess();
}

void SSchemaNotFoundLogExit() { LogAndTerminate("Schema: Current schema not found"); }
void SSchemaCorruptLogExit() { LogAndTerminate("Schema: Current schema corrupt"); }
void SSchemaChangedLogExit() { LogAndTerminate("Schema: Current schema has changed"); }

void SSchemaNotFoundFatal() {
    // With the option present this returns normally, which is why it is not declared noreturn like
    // the two below.
    if (!SkipMissingSchemaWarning())
        FatalError(u"Current schema not found");
}
void SSchemaCorruptFatal() { FatalError(u"Current schema corrupt"); }
void SSchemaChangedFatal() { FatalError(u"Current schema has changed"); }
