/*
 * Tests the classes in list order and stops at the first one found in the set.
 */
#include "document/TClassSet.h"

bool SMeetsClassSet(std::span<const TClassId> classes, const TClassSet &set) {
    for (const TClassId &classId : classes) {
        if (set.mNames.Contains(classId.Name()))
            return true;
        if (set.mIds && set.mIds->contains(classId))
            return true;
    }
    return false;
}
