#pragma once
// The common file jobs of the framework's code above the filesystem layer. A failed operation becomes
// an error line in the log and a TException with a text of "NFileSystem", so that callers deal with
// one kind of error. Beside them the framework's own path rules: valid file names, the split of a
// path into components and back, recycle-bin folders, numbered names, and the conversions between
// the path type and TString.

#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <string>
#include <vector>

// Creates the folder and its missing parents; a folder that exists is no error. Returns the path.
zorvant::filesystem::path SCreateDirectories(const zorvant::filesystem::path &path);
// Deletes a file, or a folder with everything below it.
void SDeleteFileOrFolder(const zorvant::filesystem::path &path);
// Moves a file or folder to the trash; a move that did not happen is a failure too.
void SMoveToTrash(const zorvant::filesystem::path &path);
// Copies a file, or a folder with its contents; a full disk is sErrorDiskFull without a path.
void SCopyFileOrFolder(const zorvant::filesystem::path &source, const zorvant::filesystem::path &destination);
// Gives the owner the write permission back (read-only means no owner write bit here).
void SClearReadOnly(const zorvant::filesystem::path &path);
// Creates a missing file, of the given size in zero bytes; of an existing file sets the
// modification time to now and leaves the contents.
void STouchFile(const zorvant::filesystem::path &path, std::int64_t size);

// A leading '.', every unit below 0x20 and \ / : * ? " < > | become '_'.
zorvant::filesystem::path SMakeValidFileName(const std::u16string &name);
TString SMakeValidFileName(const TString &name);
TString SPathToGenericString(const zorvant::filesystem::path &path);
TString SFileNameOf(const zorvant::filesystem::path &path);
// The elements of the path without "." elements; an absolute path begins with the component "/",
// the root that SPathFromComponents needs.
std::vector<TString> SPathComponents(const zorvant::filesystem::path &path);
// The inverse for absolute paths: the first component must be "/"; anything else gives the empty path.
zorvant::filesystem::path SPathFromComponents(const std::vector<TString> &components);
// True for a path inside a trash folder: the home trash or a volume's ".Trash" / ".Trash-<uid>".
bool SIsInRecycleBin(const std::u16string &path);
TString SPathToString(const zorvant::filesystem::path &path);
// All units of the string, embedded 0 units included.
zorvant::filesystem::path SPathFromString(const TString &text);
// The units up to the first 0 unit.
zorvant::filesystem::path SPathFromCString(const TString &text);
bool SIsRegularFile(const zorvant::filesystem::path &path);
// The base for n < 1, else the base, "-" and n ("Set", 3 gives "Set-3").
zorvant::filesystem::path SNumberedName(const zorvant::filesystem::path &base, std::int32_t n);
