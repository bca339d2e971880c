#pragma once
// The stand-in body of a version step that is not written yet: a document that needs the step cannot
// be upgraded, so the stand-in throws the document error "Version step <version> is not written yet"
// instead of passing the node on unchanged.

#include <cstdint>

namespace NDocumentVersions {

[[noreturn]] void SThrowStepNotWritten(std::int32_t version);

} // namespace NDocumentVersions
