#pragma once
// The compound model by which a stored compound value is read: the document's schema's model of the
// class, or without a schema the class registry's. None is "Missing compound model for class "$1"",
// a document error at the device.

#include "shared/base/TString.h"

class AStreamDevice;
class TCompoundModel;
class TDocumentSchema;

const TCompoundModel &SCompoundModelOf(const TString &className, const TDocumentSchema *schema, AStreamDevice *device);
