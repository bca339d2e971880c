#pragma once
// The developer check of the current schema against the schema file of the current version: how two
// schemas compare, and the reactions to a missing, corrupt or changed schema file. A build with
// dialogs asks the developer; builds without them log and terminate, or fail fatally.
//
// The prompts do nothing when the debug option "SkipMissingSchemaWarning" is present. Every reaction
// that ends the process ends it with exit code 1.

#include "document/TDocumentSchema.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>

// Whether the two schemas hold the same models in the same order: class ids, XML names, kinds and
// every member model alike. Their numbers are not compared.
bool SSchemasEqual(const TDocumentSchema &a, const TDocumentSchema &b);

enum class TSchemaFileState : std::int32_t {
    kSame = 0,
    kMissing = 1,
    kCorrupt = 2,
    kChanged = 3,
};

// How the schema file at the path stands to the schema: missing, not loadable, with other models, or
// the same. The caller picks the reaction.
TSchemaFileState SCompareWithSchemaFile(const TDocumentSchema &schema, const zorvant::filesystem::path &file);

void SSchemaMissingPrompt(const TString &schemaPath);
// Shows the message, then ends the process; not silenced by the option.
[[noreturn]] void SSchemaCorruptMessage(const TString &schemaPath);
// Asks whether to overwrite the schema file; the answer "No" ends the process.
void SSchemaChangedPrompt();

[[noreturn]] void SSchemaNotFoundLogExit();
[[noreturn]] void SSchemaCorruptLogExit();
[[noreturn]] void SSchemaChangedLogExit();

// Nothing for a missing schema while the option is present.
void SSchemaNotFoundFatal();
[[noreturn]] void SSchemaCorruptFatal();
[[noreturn]] void SSchemaChangedFatal();
