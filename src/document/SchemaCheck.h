#pragma once
// The developer check of the current schema against the schema file of the current version: how two
// schemas compare, and the reactions to a missing, corrupt or changed schema file. A build with
// dialogs asks the developer; builds without them log and terminate, or fail fatally.
//
// The prompts do nothing when the debug option "SkipMissingSchemaWarning" is present. Every reaction
// that ends the process ends it with exit code 1.

#include "document/TDocumentSchema.h"
#include "shared/base/TString.h"

// Whether the two schemas hold the same models in the same order: class ids, XML names, kinds and
// every member model alike. Their numbers are not compared.
bool SSchemasEqual(const TDocumentSchema &a, const TDocumentSchema &b);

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
