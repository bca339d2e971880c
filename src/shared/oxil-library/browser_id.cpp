#include "shared/oxil-library/browser_id.h"

#include "shared/base/StartupSteps.h"
#include "shared/string/uri_utils.h"

namespace zorvant::oxil_library {

namespace {

BrowserId MakeBrowserId(const char *scheme, const TString &name) {
    zorvant::string::UriParts parts;
    parts.set_scheme(scheme);
    parts.set_path(name.ToStdString());
    return BrowserId(parts.to_string(), scheme);
}

struct TLibraryBrowserIds {
    std::vector<BrowserId> mQueries;
    std::vector<BrowserId> mViews;

    TLibraryBrowserIds() {
        for (const char *name :
             {"AudioFx", "Clips", "Cloud", "CurrentProject", "Drums", "Everything", "Grooves", "Synths", "OxilPacks",
              "LocalTransfer", "Kxd", "MidiFx", "Plugins", "Samples", "Sounds", "Temp", "Templates", "UserLibrary"})
            mQueries.push_back(makeQueryBrowserId(TString(name)));
        for (const char *name : {"X-AudioFx", "X-Clips", "X-Drums", "X-Grooves", "X-Synths", "X-Kxd", "X-MidiFx",
                                 "X-Plugins", "X-Samples", "X-Sounds", "X-Templates", "X-Tunings", "X-Modulators"})
            mViews.push_back(makeViewBrowserId(TString(name)));
        SRecordStartupStep(TStartupStep::kBrowserIds);
    }
};

ZRV_STARTUP_STEP(1090) const TLibraryBrowserIds gLibraryBrowserIds;

} // namespace

BrowserId makeViewBrowserId(const TString &name) { return MakeBrowserId("view", name); }

BrowserId makeQueryBrowserId(const TString &name) { return MakeBrowserId("query", name); }

const std::vector<BrowserId> &libraryQueryIds() { return gLibraryBrowserIds.mQueries; }

const std::vector<BrowserId> &libraryViewIds() { return gLibraryBrowserIds.mViews; }

} // namespace zorvant::oxil_library
