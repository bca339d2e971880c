#pragma once
// Whether the library keeps a path: trash folders, hidden folders, the host's bookkeeping folders and
// files of types the library does not know stay out.

#include "shared/base/AFileTypes.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <vector>

// Types 1-8, 10-17, 22, 24-27, 31-36, 39-51, 54, 56, 59, 60, 63, 67, 68 and 70.
inline constexpr AFileTypes::TFileTypeMask kLibraryFileTypes{0x994FFF9F8F43FDFEull, 0x58ull};

bool SIsLibraryPath(const zorvant::filesystem::path &path);
bool SAreLibraryPathComponents(const std::vector<TString> &elements, bool isDirectory,
                               const zorvant::filesystem::path &path);
// On Linux the recycle bins are the trash folders (the home trash, a volume's ".Trash" folders).
bool SIsInRecycleBin(const std::vector<TString> &elements);
// Begins with '.' or is ".ZorvantPresetInfo" or "Zorvant Project Info"; an empty element counts too.
bool SIsHiddenOrInfoElement(const TString &element);
bool SHasFolderInfoElement(const zorvant::filesystem::path &path);
