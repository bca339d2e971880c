#pragma once
// The scan drivers' view of the host: whether to stop, which plug-in is looked at now and how far the
// scan has got. The drivers and the candidate checks never reach the run context but through it, so
// their tests drive them with an adapter of their own.

#include "shared/base/TString.h"

#include <cstdint>

namespace NPlugins {

class IScannerAdapter {
public:
    virtual ~IScannerAdapter() = default;

    // Asked before each candidate; true ends the current domain's candidate loop.
    virtual bool ShouldStop() = 0;
    // detail: the class or sub-plug-in within the module; may be empty.
    virtual void ReportCurrentPlugin(const TString &name, const TString &detail) = 0;
    virtual void ReportProgress(std::uint32_t total, std::uint32_t current) = 0;
    // True once the host has asked the run to stop, in this scan or in an earlier one of the same
    // process. Asked before each step that removes stored rows (the reset, the removal of stale
    // modules): after a stop no candidate is checked any more, so what such a step removes would not
    // be added back, and the user's rows and switches would be lost.
    virtual bool StopWasRequested() = 0;
};

} // namespace NPlugins
