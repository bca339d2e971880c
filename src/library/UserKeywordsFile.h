#pragma once
// The user keywords file: a UTF-8 text file of keyword paths, one per line, that the user keeps
// even when no entry is tagged with them. The library reads it before the keyword clean-up, which
// spares the keyword entries it lists, and the edits below change its list.

#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <functional>
#include <vector>

// The file is a text file: a name without the text type's extension gets ".txt", for reading and
// writing alike.
zorvant::filesystem::path SUserKeywordsFilePath(const zorvant::filesystem::path &path);

// The valid keyword paths of the file in their order; lines that begin with a blank are dropped. No
// file (or a folder) gives an empty list without a log line, a file that cannot be read an empty
// list and an error line.
std::vector<TString> SLoadUserKeywordsFile(const zorvant::filesystem::path &path);
// Writes the list, a line each, by a safe save: a write that fails or is cut off leaves the file
// that was there. Throws TException on failure.
void SSaveUserKeywordsFile(const zorvant::filesystem::path &path, const std::vector<TString> &keywordPaths);

// An edit of the user keyword list, applied in place.
using TUserKeywordsEdit = std::function<void(std::vector<TString> &keywordPaths)>;

// Appends the path unless an entry equals it in the logical order (letters by their lower case,
// runs of digits by value).
TUserKeywordsEdit SAddUserKeywordEdit(TString keywordPath);
// Removes the path and every path below it.
TUserKeywordsEdit SRemoveUserKeywordEdit(TString keywordPath);
// Renames the level of the index in the path and in every path below it.
TUserKeywordsEdit SRenameUserKeywordEdit(TString keywordPath, TString newName, int levelIndex);

// Loads the file, applies the edit and saves the list.
void SEditUserKeywordsFile(const zorvant::filesystem::path &path, const TUserKeywordsEdit &edit);
