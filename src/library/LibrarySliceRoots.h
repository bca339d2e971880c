#pragma once
// The root folders of library slices, as the front end's slice registry knows them. The registry
// lives in the front end, above this layer, so the front end installs the lookup at start-up; until
// then (and in a plain front end, whose registry has no slices) no pack has a slice.

#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <optional>

// The root folder of the installed slice of the pack; none when the registry knows no such slice.
using TSliceRootLookup = std::optional<zorvant::filesystem::path> (*)(const TString &packId);

// Returns the lookup installed before.
TSliceRootLookup SSetSliceRootLookup(TSliceRootLookup lookup) noexcept;
std::optional<zorvant::filesystem::path> SSliceRootFolder(const TString &packId);
