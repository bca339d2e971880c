/*
 * Turns stored file references into path texts, either from the path bytes in a reference or from
 * its lists of directory hints. Paths read from bytes pass through one existence check, which
 * answers with an empty path for anything it can't confirm, so callers test for emptiness and need
 * no error handling for the file system. Paths joined from hints, relative lists or a directory
 * and file name are returned without that check and may name files that don't exist.
 */
#include "document/versions/FileRefPaths.h"

#include "document/LAbstractBaseType.h"
#include "document/versions/StepNodeAccess.h"
#include "shared/filesystem/operations.h"
#include "streams/FileUtilities.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace NDocumentVersions {
namespace {

namespace fs = zorvant::filesystem;

fs::path ExistingOrEmpty(const fs::path &path) {
    if (path.empty())
        return {};
    // The error code form reports a failed query through ec, which is then treated like a missing
    // file.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status) || SIsInRecycleBin(path.native()))
        return {};
    return path;
}

// The units of UTF-16 bytes as a document stores them, without the terminating unit.
std::u16string UnitsOf(const TArray<unsigned char> &bytes) {
    // Signed on purpose: fewer than two bytes give -1 and the loop doesn't run. Eight bytes give 3
    // units, and an odd last byte is ignored.
    const std::int32_t count = bytes.Size() / 2 - 1;
    std::u16string units;
    for (std::int32_t i = 0; i < count; ++i)
        units.push_back(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return units;
}

TString WithForwardSlashes(const TString &text) {
    std::u16string units(text.View());
    std::replace(units.begin(), units.end(), u'\\', u'/');
    return TString(units.data(), static_cast<std::int32_t>(units.size()));
}

} // namespace

fs::path SExistingFilePath(const TString &text) { return ExistingOrEmpty(SPathFromString(text)); }

TString SExistingFilePathText(const TString &text) {
    if (text.IsEmpty())
        return TString();
    return SPathToGenericString(SExistingFilePath(text));
}

TString SExistingFilePathText(const TArray<unsigned char> &bytes) {
    if (bytes.IsEmpty())
        return TString();
    return SPathToGenericString(ExistingOrEmpty(fs::path(UnitsOf(bytes))));
}

fs::path SJoinHintDirs(LAbstractNode &list, const fs::path &fallback) {
    fs::path joined;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        LAbstractNode *dir = SMemberIfPresent(list.ElementAt(i), "Dir");
        if (dir == nullptr)
            continue;
        const TString text = SBaseValue(*dir).GetValue<TString>();
        // With the fallback "..", the texts "a", "" and "b" join as a, .., b.
        joined /= text.IsEmpty() ? fallback : SPathFromString(text);
    }
    return joined;
}

void SAddString(LAbstractNode &node, const char *name, const TString &value) {
    SBaseValue(*node.AddNewMember("String", NNodeKind::kBaseType, name)).SetValue(value);
}

TString SPathFromRef(LAbstractNode *node, const char *name) {
    LAbstractNode *ref = SMemberIfPresent(node, name);
    if (ref == nullptr)
        return TString();
    // A reference without "Type" passes on to its "Data"; one with another kind stops here, before
    // its "Data" is read as a path.
    if (LAbstractNode *type = SMemberIfPresent(ref, "Type");
        type != nullptr && SBaseValue(*type).GetValue<std::int32_t>() != 2)
        return TString();
    LAbstractNode *data = SMemberIfPresent(ref, "Data");
    if (data == nullptr)
        return TString();
    return SExistingFilePathText(SBaseValue(*data).GetValue<TArray<unsigned char>>());
}

void SAddPathFromRef(LAbstractNode &node, const char *refName, const char *newName) {
    // The path is worked out before the member is added, so a type error while reading the
    // reference leaves the node as it was.
    SAddString(node, newName, SPathFromRef(&node, refName));
}

TString SJoinDirAndFileName(const TString &dir, const TString &fileName) {
    if (dir.IsEmpty() && fileName.IsEmpty())
        return TString();
    // Joined after the backslashes became '/', so that a directory ending in a backslash gets no second
    // separator.
    return SPathToGenericString(SPathFromString(WithForwardSlashes(dir)) /
                                SPathFromCString(WithForwardSlashes(fileName)));
}

TString SFileRefPath(std::int32_t type, LAbstractNode &ref, const fs::path &name) {
    // The type is the caller's argument and isn't read from the reference. A file that exists wins
    // over the hints; a missing one falls through to them.
    if (type == 1) {
        if (LAbstractNode *data = SMemberIfPresent(&ref, "Data")) {
            const TString existing = SExistingFilePathText(SBaseValue(*data).GetValue<TArray<unsigned char>>());
            if (!existing.IsEmpty())
                return existing;
        }
    }
    LAbstractNode *hint = SMemberIfPresent(&ref, "SearchHint");
    if (hint == nullptr)
        return TString();
    fs::path dirs;
    if (LAbstractNode *pathHint = SMemberIfPresent(hint, "PathHint"))
        dirs = SJoinHintDirs(*pathHint, fs::path());
    if (dirs.empty() && name.empty())
        return TString();
    return SPathToGenericString((fs::path() / dirs) / name);
}

TString SFileRefRelativePath(bool hasRelativePath, LAbstractNode &ref, const fs::path &name) {
    fs::path relative;
    if (hasRelativePath)
        if (LAbstractNode *list = SMemberIfPresent(&ref, "RelativePath"))
            relative = SJoinHintDirs(*list, fs::path(u".."));
    return SPathToGenericString(relative / name);
}

} // namespace NDocumentVersions
