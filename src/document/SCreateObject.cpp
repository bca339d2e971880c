/*
 * Finds the class in the registry and calls its factory; on failure the caller's previous object
 * is still replaced by an empty pointer.
 */
#include "document/SCreateObject.h"

#include "document/ACompound.h"
#include "document/TClassDescription.h"

void SCreateObject(TPtr<ACompound> &object, const TClassId &classId) {
    const TClassDescription *description = TClassDescription::Find(classId);
    object = description && description->Factory() ? description->Factory()() : TPtr<ACompound>();
}
