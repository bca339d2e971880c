/*
 * Checks, splits, joins and edits keyword paths as plain text, with no state beyond the one shared
 * separator. The replacing functions validate their input first and signal failure by an empty
 * text, not an error. Replacing a level goes through split and join, while replacing a leaf or a
 * prefix cuts the text and so leaves the kept levels as they were written.
 */
#include "library/KeywordPaths.h"

#include <algorithm>

namespace {

constexpr char16_t kSeparatorUnit = u'|';

bool HoldsSeparator(const TString &text) { return text.FindChar(kSeparatorUnit) >= 0; }

} // namespace

const TString &SKeywordPathSeparator() {
    static const TString separator(u"|");
    return separator;
}

bool SIsValidKeywordPath(const TString &path) {
    const std::u16string_view view = path.View();
    // The empty test comes first because front() and back() need at least one unit. Nothing is
    // trimmed here, so a level made of spaces alone passes.
    return !view.empty() && view.front() != kSeparatorUnit && view.back() != kSeparatorUnit &&
           view.find(u"||") == std::u16string_view::npos;
}

std::vector<TString> SSplitKeywordPath(const TString &path) {
    std::vector<TString> levels = path.Split(SKeywordPathSeparator());
    for (TString &level : levels)
        level = level.Trim();
    return levels;
}

TString SMakeKeywordPath(const std::vector<TString> &levels) {
    std::vector<TString> trimmed;
    trimmed.reserve(levels.size());
    // Levels are not checked: "Drums" and " " give "Drums|", which SIsValidKeywordPath rejects.
    for (const TString &level : levels)
        trimmed.push_back(level.Trim());
    return TString::Join(trimmed, SKeywordPathSeparator());
}

bool SIsKeywordPathAtOrBelow(const TString &path, const TString &other) {
    if (!SIsValidKeywordPath(path) || !SIsValidKeywordPath(other))
        return false;
    // StartsWith alone would also accept "Drumsticks" for "Drums", so the unit at index 5 must be
    // the separator. Equality is tested first, which keeps At inside the longer text.
    return other == path || (other.StartsWith(path) && other.At(path.Length()) == kSeparatorUnit);
}

TString SReplaceKeywordPathPart(const TString &path, const TString &newName, int index) {
    if (!SIsValidKeywordPath(path) || !SIsValidKeywordPath(newName) || HoldsSeparator(newName))
        return {};
    std::vector<TString> levels = SSplitKeywordPath(path);
    if (index < 0 || static_cast<std::size_t>(index) >= levels.size())
        return {};
    levels[static_cast<std::size_t>(index)] = newName;
    return TString::Join(levels, SKeywordPathSeparator());
}

TString SReplaceKeywordPathLeaf(const TString &path, const TString &newName) {
    if (!SIsValidKeywordPath(path) || newName.IsEmpty() || HoldsSeparator(newName))
        return {};
    const std::size_t last = path.View().rfind(kSeparatorUnit);
    if (last == std::u16string_view::npos)
        return newName;
    // For "Drums|Kicks" last is 5, so six units are kept, the separator among them.
    return path.Mid(0, static_cast<std::int32_t>(last) + 1) + newName;
}

TString SReplaceKeywordPathPrefix(const TString &path, const TString &oldPrefix, const TString &newPrefix) {
    if (!SIsValidKeywordPath(path) || !SIsValidKeywordPath(oldPrefix) || !SIsValidKeywordPath(newPrefix))
        return {};
    if (path == oldPrefix)
        return newPrefix;
    if (!SIsKeywordPathAtOrBelow(oldPrefix, path))
        return {};
    // The rest of the path brings its own separator: "Drums|Kicks" with "Drums" replaced by "Perc"
    // is "Perc" + "|Kicks".
    return newPrefix + path.Mid(oldPrefix.Length());
}

std::vector<TString> SRenameKeywordPaths(const std::vector<TString> &paths, const TString &keywordPath,
                                         const TString &newName, int index) {
    std::vector<TString> renamed;
    renamed.reserve(paths.size());
    for (const TString &path : paths) {
        // The index counts from the start of each path: for keywordPath "Drums|Kicks", index 1 and
        // the name "Bass", "Drums|Kicks|Deep" becomes "Drums|Bass|Deep".
        renamed.push_back(SIsKeywordPathAtOrBelow(keywordPath, path) ? SReplaceKeywordPathPart(path, newName, index)
                                                                     : path);
    }
    return renamed;
}

std::vector<TString> SRemoveInvalidKeywordPaths(const std::vector<TString> &paths) {
    std::vector<TString> kept;
    // Validity is tested first because it guarantees the unit that At(0) reads.
    std::copy_if(paths.begin(), paths.end(), std::back_inserter(kept),
                 [](const TString &path) { return SIsValidKeywordPath(path) && path.At(0) != u' '; });
    return kept;
}
