#pragma once
// Browser ids: the URIs that name the library's places for the browser, "query:<name>" for the
// queries and "view:<name>" for the views. The library's own ids are made at start-up; nothing in the
// scanner reads them.

#include "shared/base/TString.h"

#include <string>
#include <vector>

namespace zorvant::oxil_library {

class BrowserId {
public:
    BrowserId() = default;
    explicit BrowserId(std::string uri, std::string scheme) : mUri(std::move(uri)), mScheme(std::move(scheme)) {}

    const std::string &str() const { return mUri; }
    const std::string &scheme() const { return mScheme; }
    // The encoded path, everything after "<scheme>:".
    std::string path() const { return mUri.substr(mScheme.size() + 1); }
    bool operator==(const BrowserId &other) const { return mUri == other.mUri; }

private:
    std::string mUri;
    std::string mScheme;
};

BrowserId makeViewBrowserId(const TString &name);
BrowserId makeQueryBrowserId(const TString &name);

// The library's query ids ("AudioFx" ... "UserLibrary") and view ids ("X-AudioFx" ... "X-Modulators"),
// in the order they are made.
const std::vector<BrowserId> &libraryQueryIds();
const std::vector<BrowserId> &libraryViewIds();

} // namespace zorvant::oxil_library
