#pragma once
// A set of document classes to test class lists against: the class names, and optionally the class
// ids in their order (id, then name). The version steps and the version stamp of saved documents ask
// whether any class of a list belongs to such a set.

#include "document/TClassId.h"
#include "document/TNameHashMap.h"

#include <optional>
#include <set>
#include <span>

struct TClassSet {
    TNameHashMap<bool> mNames;
    std::optional<std::set<TClassId>> mIds;
};

// Whether any class of the list is in the set, by name or, when the set has ids, by class id. False
// for an empty list.
bool SMeetsClassSet(std::span<const TClassId> classes, const TClassSet &set);
