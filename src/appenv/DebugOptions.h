#pragma once
// Debug options: named switches and values that change behaviour for development, testing and support
// without a command-line change. They are read once at start-up from "Options.txt" in the program's
// preferences folder (OXILDEBUGOPTIONS names a file that replaces it, ADDITIONALOXILDEBUGOPTIONS one whose
// options follow and win) and looked up by name, case-insensitively, from anywhere. Loading also installs
// the lookup through which the lower layers (logging, threads) read them.

#include "appenv/CommandLineOptions.h"
#include "shared/filesystem/path.h"

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

struct TDebugOptionEntry {
    std::string mKey;
    std::string mText;                // everything after the first '='; "" without one
    std::vector<std::string> mValues; // mText split at ','

    const char *GetKey() const { return mKey.c_str(); }
    const char *GetText() const { return mText.c_str(); }
};

using TDebugOptionSet = std::vector<TDebugOptionEntry>;

struct TDebugOptionStore {
    // New sets go to the front; every query uses the front set.
    std::list<TDebugOptionSet> mSets;
    bool mLoaded = false;
    std::string mOptionText;
    std::int32_t mRunMode = 0;
    bool mRunModeDecided = false;
};

TDebugOptionStore &SDebugOptions();

class LOptionsHelper {
public:
    static void LoadOptionText();
    // The whole file; "" after logging "LOptionsHelper::FillOptionBuffer failed: ..." when it cannot be read.
    static std::string FillOptionBuffer(const zorvant::filesystem::path &path);
    // Zorvant/<name and build>/Preferences/Options.txt in the roaming folder ($XDG_CONFIG_HOME, else
    // ~/.config); empty when that folder is unknown.
    static zorvant::filesystem::path DefaultOptionsFilePath();
    // Parses the text (up to its first zero byte) into the front set.
    static void ParseOptionText(std::string_view text);
};

// Loads the options once; later calls do nothing.
void SLoadDebugOptions();

// The last entry of the set whose key equals the name ignoring ASCII case; null when there is none.
const TDebugOptionEntry *SFindDebugOption(const TDebugOptionSet &set, std::string_view name);
// The same on the front set; null while the options are not loaded or there is no set.
const TDebugOptionEntry *SFindCurrentDebugOption(std::string_view name);

// The index-th value (1-based); "" outside the values.
const char *SDebugOptionValueAt(const TDebugOptionEntry &entry, std::int32_t index);
// true for a first value "true", false for "false" (any case); else the default.
bool SDebugOptionBool(const TDebugOptionEntry &entry, bool defaultValue);
// The first value scanned with "%d" in the "C" locale; else the default.
std::int32_t SDebugOptionInt(const TDebugOptionEntry &entry, std::int32_t defaultValue);

void SRemoveDebugOption(std::string_view key, TDebugOptionSet &set);
// Replaces every entry of the entry's key in the front set by a copy of the entry.
void SSetDebugOption(const TDebugOptionEntry &entry);

// Known: begins with '_' or "log.", or one of the known option names (any case).
bool SIsKnownDebugOption(std::string_view name);

// Parses the command line once more (a malformed one ends the process) and decides the run mode.
void SApplyCommandLineDebugOptions(const TArgumentList &arguments);

inline constexpr std::int32_t kNormalRunMode = 0;
inline constexpr std::int32_t kAcceptanceTestRunMode = 2;
std::int32_t SRunMode();
bool SDebugOptionsLoaded();
const char *SDebugOptionText();
