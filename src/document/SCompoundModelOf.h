#pragma once
// Which members a stored compound value holds is not in the value: it is the compound model of its
// class, as the document's schema describes the class or, without one, as the class registry does.

#include "shared/base/TString.h"

class AStreamDevice;
class TCompoundModel;
class TDocumentSchema;

// A class without a model (not in the schema, or neither in the schema nor registered) fails with
// "Missing compound model for class "$1"" naming the device.
const TCompoundModel &SCompoundModelOf(const TString &className, const TDocumentSchema *schema, AStreamDevice *device);
