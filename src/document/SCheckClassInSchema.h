#pragma once
// The schema check of XML saving: a class written into an XML document that the current class schema
// lacks is remembered, once, in the process-wide set that the XML save reports as a schema error.

#include "shared/base/TString.h"

#include <vector>

class TClassDescription;

// Enters the class into the set when the current schema has no model for it, or an empty one.
void SCheckClassInSchema(const TClassDescription &description);
// The names entered so far, in the order they were found.
std::vector<TString> &SClassesMissingFromSchema();
