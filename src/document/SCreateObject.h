#pragma once
// Makes a new object of a registered class through its registry factory.

#include "document/TClassId.h"
#include "shared/base/TPtr.h"

class ACompound;

// Empty for a class that is not registered and for an abstract class, which has no factory.
void SCreateObject(TPtr<ACompound> &object, const TClassId &classId);
