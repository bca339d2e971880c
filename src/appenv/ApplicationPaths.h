#pragma once
// Folders found from the running executable: its own path and folder, an installation's resources
// folder, the root of a development tree and the test-files folder. An empty path means "none";
// nothing here throws for a missing folder.
#include "shared/filesystem/path.h"

// base / name, or the empty path when base is empty: a folder that is not set stays unset.
zorvant::filesystem::path SJoinedIfSet(const zorvant::filesystem::path &base, const zorvant::filesystem::path &name);

// /proc/self/exe; empty when it cannot be read or is longer than 260 units.
zorvant::filesystem::path SExecutablePath();
zorvant::filesystem::path SExecutableFolder();
// The nearest folder from the path upwards that holds the directories "build_system_extensions" and
// "products", in lexically normal form; a path without a parent is not examined.
zorvant::filesystem::path SFindDevelopmentRoot(const zorvant::filesystem::path &start);
// The debug option "_TestFiles", else products/oxil/test-files under the development root.
zorvant::filesystem::path STestFilesFolder();
// The nearest "Resources" folder from the start upwards that has a sibling "Program" folder.
zorvant::filesystem::path SFindResourcesFolder(const zorvant::filesystem::path &start);
