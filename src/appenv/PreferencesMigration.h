#pragma once
// Each application version keeps its user data in a folder named after the application and its
// version ("Oxil 11.3.13" beside "Oxil 12.0.10"). On the first start of a version the environment
// looks for the newest earlier version's preferences here; this module finds and parses such
// folders and holds the filter of the files a copy of old preferences takes.
#include "appenv/TApplicationInfo.h"
#include "appenv/TVersion.h"
#include "shared/base/TString.h"
#include "shared/filesystem/path.h"

#include <optional>

class TDirMatcher {
public:
    virtual ~TDirMatcher() = default;
    virtual bool Accept(const zorvant::filesystem::path &folder) const = 0;
};

class TDefaultDirMatcher final : public TDirMatcher {
public:
    bool Accept(const zorvant::filesystem::path &) const override { return true; }
};

struct TVersionedFolder {
    zorvant::filesystem::path mPath;
    TVersion mVersion;

    friend bool operator==(const TVersionedFolder &a, const TVersionedFolder &b) {
        return a.mPath.compare(b.mPath) == 0 && a.mVersion == b.mVersion;
    }
};

struct TPreferencesMigration {
    TVersionedFolder mFolder;
    TVersion mUserVersion;

    friend bool operator==(const TPreferencesMigration &a, const TPreferencesMigration &b) {
        return a.mFolder == b.mFolder && a.mUserVersion == b.mUserVersion;
    }
};

// The version after "<prefix> " at the start of the name; the empty version otherwise.
TVersion SVersionFromFolderName(const TString &name, const TString &prefix);
bool SIsAcceptablePreviousVersion(const TVersion &reference, const TVersion &candidate, bool includeEqual);
// A release build takes only releases; a pre-release build takes any kind.
bool SHasMatchingReleaseKind(const TVersion &reference, const TVersion &candidate);
// The newest earlier version's folder "<name> <version>" directly in the folder; nothing when the
// folder cannot be listed (after a warning) or holds none.
std::optional<TVersionedFolder> SFindPreviousVersionFolder(const zorvant::filesystem::path &folder,
                                                           const TApplicationInfo &info, bool includeEqual,
                                                           const TDirMatcher &matcher);
std::optional<TVersionedFolder> SFindPreviousVersionFolder(const zorvant::filesystem::path &folder,
                                                           const TApplicationInfo &info, bool includeEqual);
// The "Preferences" folder inside the newest earlier version's folder; empty when that has none.
TVersionedFolder SFindPreviousPreferencesFolder(const zorvant::filesystem::path &base, const TApplicationInfo &info,
                                                bool includeEqual);
// Locates the preferences to take over, from the user's base and the common configuration; copies
// nothing.
TPreferencesMigration SMigrateOldPreferences(const zorvant::filesystem::path &userBase,
                                             const zorvant::filesystem::path &commonConfiguration,
                                             const TApplicationInfo &info);
// The copy filter: every entry that is no regular file, and the preference files by name.
bool SIsOldPreferenceToCopy(const zorvant::filesystem::path &p);
void SLogOldPreferenceCopied(const zorvant::filesystem::path &source, const zorvant::filesystem::path &destination);
// Copies "User Controller Scripts" of the old base into the new one unless it is there already.
void SCopyUserControllerScripts(const zorvant::filesystem::path &newBase, const zorvant::filesystem::path &oldBase);
