#pragma once
// Whether the library keeps a path: trash folders, hidden folders, the host's bookkeeping folders and
// files of types the library does not know stay out.

#include "shared/base/AFileTypes.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <algorithm>
#include <vector>

// Types 1-8, 10-17, 22, 24-27, 31-36, 39-51, 54, 56, 59, 60, 63, 67, 68 and 70.
inline constexpr AFileTypes::TFileTypeMask kLibraryFileTypes{0x994FFF9F8F43FDFEull, 0x58ull};

bool SIsLibraryPath(const zorvant::filesystem::path &path);
bool SAreLibraryPathComponents(const std::vector<TString> &elements, bool isDirectory,
                               const zorvant::filesystem::path &path);
// On Linux the recycle bins are the trash folders (the home trash, a volume's ".Trash" folders).
bool SIsInRecycleBin(const std::vector<TString> &elements);
// The fixed element names, built once: the sub-folder that holds a folder's info file ("Zorvant
// Folder Info"), the hidden folder of preset information (".ZorvantPresetInfo") and the folder of a
// project's information ("Zorvant Project Info").
const zorvant::filesystem::path &SFolderInfoFolderName();
const zorvant::filesystem::path &SPresetInfoFolderName();
const zorvant::filesystem::path &SProjectInfoFolderName();

// Elements compare as paths do: unit by unit, so the names match case-sensitively.
bool SIsFolderInfoElement(const zorvant::filesystem::path &element);
bool SIsFolderInfoElement(const TString &element);
// Empty (a trailing separator's element), begins with '.' (also "." and ".."), or names one of the
// two info folders.
bool SIsHiddenOrInfoElement(const zorvant::filesystem::path &element);
bool SIsHiddenOrInfoElement(const TString &element);

// Given a path's elements backwards (rbegin, rend): the last "Zorvant Folder Info" element, or end.
template <class ReverseIterator> ReverseIterator SFindFolderInfoElement(ReverseIterator first, ReverseIterator end) {
    for (; first != end; ++first)
        if (SIsFolderInfoElement(*first))
            return first;
    return end;
}

// Given a path's elements (begin, end): whether one of them is hidden or an info folder. The folder
// scan skips such paths.
template <class Iterator> bool SContainsHiddenOrInfoFolder(Iterator first, Iterator end) {
    for (; first != end; ++first)
        if (SIsHiddenOrInfoElement(*first))
            return true;
    return false;
}

bool SHasFolderInfoElement(const zorvant::filesystem::path &path);
