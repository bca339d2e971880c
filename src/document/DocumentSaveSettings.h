#pragma once
// The values a document save takes from the running program: the minor version stamped into XML
// documents, the gzip level of XML output and the XML element name of a root compound.

#include "shared/base/TString.h"

#include <cstdint>

class ACompound;

// The application's version text, "_" and the current document version in decimal.
TString SDocumentMinorVersion();

// A level other than -1 as it is; for -1 the debug option "XmlGzipCompression" clamped to 0 to 9, or 6
// when the option is absent or has no value.
std::int32_t SXmlGzipCompression(std::int32_t level);

// The XML name of the compound's member description, else the name of its class id.
TString SXmlElementName(const ACompound &compound);
