#pragma once
// The table of URL scheme handlers that the set-up fills ("http", "https", "mailto"), and the
// desktop's way of opening a URL that the handlers forward to.
#include "shared/base/TString.h"

#include <functional>
#include <map>

// Opens a URL with the desktop: SShellOpen (the registered schemes go to xdg-open) unless a test
// installs another. Set to null, a URL is logged and not opened.
using TShellOpenFunction = void (*)(const TString &url);
void SSetShellOpenFunction(TShellOpenFunction function);
void SShellOpenUrl(const TString &url);

class TUrlSchemeHandlers {
public:
    using THandler = std::function<void(const TString &url)>;
    // A scheme already in the table keeps its handler.
    void Register(const TString &scheme, THandler handler);
    const THandler *Find(const TString &scheme) const;

private:
    std::map<TString, THandler> mHandlers;
};
TUrlSchemeHandlers &SUrlSchemeHandlers();
