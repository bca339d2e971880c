#pragma once
// The start of the document layer, once, after the application environment is set up and before
// anything opens a document: the class registry linked with its current schema, the web links, a
// current file-reference encoder over the process-wide map, and the version-step table.

// Later calls do nothing.
void SInitDocumentSystem();

// When no encoder is current: an encoder over the process-wide map, with its third flag cleared,
// becomes the only one of the stack. Nothing changes while one is current.
void SMakeDefaultFileRefEncoderCurrent();
