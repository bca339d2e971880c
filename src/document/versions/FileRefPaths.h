#pragma once
// How the version steps turn the stored file references of old documents into plain path texts. An
// old reference is a compound whose "Data" holds the path as UTF-16 bytes and whose "Type" tells its
// kind (2, or no "Type" at all, for a reference by path); newer documents keep a "String" member with
// the path instead, or name the file by its search hints.
//
// Existence is asked through the virtual-filesystem dispatch, so a path of the in-memory filesystem
// counts as any other. A path that an old document wrote on the host's other platform (a drive letter,
// backslashes) names no entry here and gives the empty text, as any missing file does.

#include "document/LAbstractNode.h"
#include "shared/base/TArray.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>

namespace NDocumentVersions {

// The path of the text when its entry exists and is not in a trash folder; else, and for an entry
// that cannot be asked, the empty path. Never throws.
zorvant::filesystem::path SExistingFilePath(const TString &text);
// The generic text of SExistingFilePath: empty when the entry is missing, and at once, without asking
// the filesystem, for an empty text.
TString SExistingFilePathText(const TString &text);
// The same for the bytes of a reference's "Data", read as UTF-16 units (little-endian) of which the last
// is the terminating zero: half the byte count less one units.
TString SExistingFilePathText(const TArray<unsigned char> &bytes);
// The "Dir" texts of the list's elements in index order, joined as path elements; an empty "Dir"
// stands as the fallback, an element without "Dir" adds nothing. A "Dir" that holds no text is the
// type error.
zorvant::filesystem::path SJoinHintDirs(LAbstractNode &list, const zorvant::filesystem::path &fallback);

// A new "String" member of the value at the end of the node's members; a member of that name already
// there is the "already has member" error, and nothing is added.
void SAddString(LAbstractNode &node, const char *name, const TString &value);
// The existing file that the reference member names by path; the empty text for no node, no such
// member, a reference of another "Type" than 2, no "Data" or a missing file. The reference stays.
TString SPathFromRef(LAbstractNode *node, const char *name);
// SAddString of SPathFromRef under the new name, added even when the text is empty.
void SAddPathFromRef(LAbstractNode &node, const char *refName, const char *newName);
// The directory and the file name (up to its first zero unit) joined with a separator unless either
// is empty, every backslash written as '/': old documents stored paths in their platform's form.
TString SJoinDirAndFileName(const TString &dir, const TString &fileName);
// For a reference of type 1, the existing file of its "Data"; else, or when that file is missing, the
// directories of "SearchHint/PathHint" (an element without "Dir" adds nothing) with the name below
// them. The empty text without "SearchHint", or when both are empty.
TString SFileRefPath(std::int32_t type, LAbstractNode &ref, const zorvant::filesystem::path &name);
// The name below the directories of the reference's "RelativePath" list when it has one and
// hasRelativePath holds (an empty "Dir" stands for "..", an element without "Dir" for nothing); else the name alone.
TString SFileRefRelativePath(bool hasRelativePath, LAbstractNode &ref, const zorvant::filesystem::path &name);

} // namespace NDocumentVersions
