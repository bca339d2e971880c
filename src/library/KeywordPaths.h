#pragma once
// Keyword paths: a keyword of the library is a hierarchy written as one text with "|" between its
// levels ("Drums|Kicks|Acoustic"). Every function returns a new text; an empty result means that the
// operation is not possible, and it is itself never a valid keyword path.

#include "shared/base/TString.h"

#include <vector>

// "|", one shared text.
const TString &SKeywordPathSeparator();

// Not empty, no "|" at either end and no empty level.
bool SIsValidKeywordPath(const TString &path);
// Every level, empty ones kept, trimmed of " \n\r\t". The empty text has no levels.
std::vector<TString> SSplitKeywordPath(const TString &path);
// The levels trimmed of " \n\r\t" and joined with "|".
TString SMakeKeywordPath(const std::vector<TString> &levels);
// Both valid, and other is path itself or lies below it.
bool SIsKeywordPathAtOrBelow(const TString &path, const TString &other);

// The level at the index replaced (the others come back trimmed); empty when path or name is not
// valid, the name holds "|" or the index is no level's.
TString SReplaceKeywordPathPart(const TString &path, const TString &newName, int index);
// The last level replaced; empty when the path is not valid or the name is empty or holds "|".
TString SReplaceKeywordPathLeaf(const TString &path, const TString &newName);
// The old prefix (the whole path or its levels up to a "|") replaced by the new one; empty when it is
// no prefix of the path or any of the three is not valid.
TString SReplaceKeywordPathPrefix(const TString &path, const TString &oldPrefix, const TString &newPrefix);
// SReplaceKeywordPathPart of every path at or below keywordPath (empty where that fails); the
// others are kept, and so is the order.
std::vector<TString> SRenameKeywordPaths(const std::vector<TString> &paths, const TString &keywordPath,
                                         const TString &newName, int index);
// Without the paths that begin with a space or are not valid, in the order kept (the lines of the
// user keywords file).
std::vector<TString> SRemoveInvalidKeywordPaths(const std::vector<TString> &paths);
