/*
 * Keeps two replaceable routes for URLs: a single function pointer that opens them and a
 * process-wide table from scheme to handler. The table only stores and finds handlers; calling one
 * is left to whoever looked it up.
 */
#include "appenv/UrlSchemeHandlers.h"

#include "diagnostics/log_line.h"
#include "shared/system/ShellExecution.h"

namespace {

TShellOpenFunction gShellOpen = &SShellOpen;

} // namespace

void SSetShellOpenFunction(TShellOpenFunction function) { gShellOpen = function; }

void SShellOpenUrl(const TString &url) {
    if (gShellOpen) {
        gShellOpen(url);
        return;
    }
    zorvant::logging::openLine(zorvant::logging::kWarn, zorvant::logging::defaultCategory())
        << "ShellOpen: no handler to open " << url;
}

void TUrlSchemeHandlers::Register(const TString &scheme, THandler handler) {
    mHandlers.emplace(scheme, std::move(handler));
}

const TUrlSchemeHandlers::THandler *TUrlSchemeHandlers::Find(const TString &scheme) const {
    const auto found = mHandlers.find(scheme);
    // Map entries don't move, so the pointer stays valid when more schemes are registered.
    return found == mHandlers.end() ? nullptr : &found->second;
}

TUrlSchemeHandlers &SUrlSchemeHandlers() {
    static TUrlSchemeHandlers handlers;
    return handlers;
}
