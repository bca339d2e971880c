/*
 * Finds the newest earlier version's preferences by reading versions out of folder names.
 * SMigrateOldPreferences searches the user's base and the common configuration through
 * SFindPreviousPreferencesFolder, which relies on SFindPreviousVersionFolder to list a base, parse
 * the names and pick the highest version that passes the tests. A search without a result is
 * passed up as an empty folder record, which the caller recognises by comparison. The copy filter
 * and the script copy stand apart from this search.
 */
#include "appenv/PreferencesMigration.h"

#include "diagnostics/log_line.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "shared/filesystem/copy.h"
#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/operations.h"
#include "streams/FileUtilities.h"

#include <strings.h>
#include <vector>

namespace fs = zorvant::filesystem;

namespace {

zorvant::logging::LogLine defaultLine(std::int32_t level) {
    return zorvant::logging::openLine(level, zorvant::logging::defaultCategory());
}

} // namespace

// With the prefix "Oxil", "Oxil 11.3.13" has a space at index 4 and the text from index 5,
// "11.3.13", is parsed. "Oxil" alone and "Oxilator 2" give the empty version. The size test must
// come first, since it keeps the index of the space in range. Case matters in the prefix.
TVersion SVersionFromFolderName(const TString &name, const TString &prefix) {
    const auto text = name.View();
    const auto start = prefix.View();
    if (text.size() <= start.size() || text.substr(0, start.size()) != start || text[start.size()] != u' ')
        return TVersion();
    const TString rest(text.substr(start.size() + 1));
    return TVersion(rest.ToUtf8().Data());
}

bool SIsAcceptablePreviousVersion(const TVersion &reference, const TVersion &candidate, bool includeEqual) {
    return includeEqual ? candidate <= reference : candidate < reference;
}

bool SHasMatchingReleaseKind(const TVersion &reference, const TVersion &candidate) {
    return reference.GetPreReleaseKind() != TVersion::kRelease || candidate.GetPreReleaseKind() == TVersion::kRelease;
}

std::optional<TVersionedFolder> SFindPreviousVersionFolder(const fs::path &folder, const TApplicationInfo &info,
                                                           bool includeEqual, const TDirMatcher &matcher) {
    const TString prefix = TString::FromUtf8(info.GetName());
    const TVersion &reference = *info.GetBuildVersion();
    std::vector<TVersion> kept;
    std::error_code ec;
    // An error in opening or advancing the listing ends the loop and is handled below, where the
    // versions kept so far are dropped. The status of a single entry has its own error code, so
    // one unreadable entry does not end the scan.
    for (fs::directory_iterator it(folder, ec); !ec && !it.at_end(); it.increment(ec)) {
        std::error_code statusError;
        if (!fs::is_directory(it->status(statusError)) || !matcher.Accept(it->path()))
            continue;
        TVersion candidate = SVersionFromFolderName(TString(it->path().filename().native()), prefix);
        // A folder whose version is followed by further text is passed over, even if the number
        // itself would fit.
        if (candidate.IsValid() && candidate.GetTrailingText().empty() &&
            SIsAcceptablePreviousVersion(reference, candidate, includeEqual) &&
            SHasMatchingReleaseKind(reference, candidate))
            kept.push_back(std::move(candidate));
    }
    if (ec) {
        defaultLine(zorvant::logging::kWarn)
            << "AppEnv: Scanning for previous folder at " << folder << " failed: " << ec.message();
        return std::nullopt;
    }
    if (kept.empty())
        return std::nullopt;
    // The pointer goes into the vector, which must not grow from here on. Of 11.3.13 and 12.0.9
    // the second is chosen; among equals the first listed stays.
    const TVersion *chosen = &kept.front();
    for (const auto &version : kept)
        if (*chosen < version)
            chosen = &version;
    // Only versions were kept from the listing, so the folder's name is put together again from
    // the prefix, a space and the version's text.
    TString name = prefix;
    name += u" ";
    name += TString::FromUtf8(chosen->GetText());
    return TVersionedFolder{folder / fs::path(name.View()), *chosen};
}

std::optional<TVersionedFolder> SFindPreviousVersionFolder(const fs::path &folder, const TApplicationInfo &info,
                                                           bool includeEqual) {
    return SFindPreviousVersionFolder(folder, info, includeEqual, TDefaultDirMatcher());
}

// Only the newest matching version is looked at: if its folder has no "Preferences", older
// versions are not tried.
TVersionedFolder SFindPreviousPreferencesFolder(const fs::path &base, const TApplicationInfo &info, bool includeEqual) {
    if (!fs::is_directory(base))
        return {};
    const auto found = SFindPreviousVersionFolder(base, info, includeEqual);
    if (!found)
        return {};
    fs::path preferences = found->mPath / u"Preferences";
    if (!fs::is_directory(preferences))
        return {};
    return {std::move(preferences), found->mVersion};
}

// The user's own folder must be strictly older than this build, while the common configuration may
// also be of the same version. The higher version wins and a tie goes to the user. The second
// member keeps the user's version even when the common folder wins: user 11.3.13 and common
// 12.0.10 give the common folder with 11.3.13. With a common folder alone it is the empty version.
TPreferencesMigration SMigrateOldPreferences(const fs::path &userBase, const fs::path &commonConfiguration,
                                             const TApplicationInfo &info) {
    const TVersionedFolder empty;
    const TVersionedFolder user = SFindPreviousPreferencesFolder(userBase, info, false);
    TVersionedFolder common;
    if (!commonConfiguration.empty() && fs::is_directory(commonConfiguration))
        common = SFindPreviousPreferencesFolder(commonConfiguration, info, true);
    const bool hasUser = !(user == empty);
    const bool hasCommon = !(common == empty);
    if (hasUser && hasCommon)
        return user.mVersion < common.mVersion ? TPreferencesMigration{common, user.mVersion}
                                               : TPreferencesMigration{user, user.mVersion};
    if (hasCommon)
        return {common, TVersion()};
    if (hasUser)
        return {user, user.mVersion};
    return {};
}

// Folders pass, which lets a recursive copy with this filter go down into them. Of the file names,
// "Options.txt" matches in any case and the others only as spelled here.
bool SIsOldPreferenceToCopy(const fs::path &p) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(p, ec)))
        return true;
    const std::u16string name = p.filename().native();
    if (name == u"Preferences.cfg")
        return true;
    const TString asText(name);
    if (strcasecmp(asText.ToUtf8().Data(), "Options.txt") == 0)
        return true;
    return name == u"Template.xos" || name == u"Language.cfg" || name == u"Library.cfg" ||
           name == u"VorpPreferences.json";
}

void SLogOldPreferenceCopied(const fs::path &source, const fs::path &destination) {
    defaultLine(zorvant::logging::kInfo) << "OldPrefs: Copied " << source << " to " << destination;
}

void SCopyUserControllerScripts(const fs::path &newBase, const fs::path &oldBase) {
    const fs::path source = oldBase / u"User Controller Scripts";
    const fs::path destination = newBase / u"User Controller Scripts";
    if (!fs::is_directory(source))
        return;
    std::error_code ec;
    // The status of the link itself is asked for, so a link whose target is gone also counts as
    // present. An existing destination is left as it is, without merging.
    if (fs::exists(fs::symlink_status(destination, ec))) {
        defaultLine(zorvant::logging::kWarn)
            << "AppEnv: User Controller Scripts " << destination << " dir already exists!";
        return;
    }
    SCreateDirectories(destination);
    fs::copy(
        source, destination, fs::copy_options::recursive, [](const fs::path &) { return true; },
        [](const fs::path &from, const fs::path &to) {
            defaultLine(zorvant::logging::kInfo) << "UserControllerScript: Copied " << from << " to " << to;
        },
        ec);
    if (ec)
        throw TException(NTexts::NFileSystem::sErrorCantCopyFile, SPathToString(source));
}
