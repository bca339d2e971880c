#pragma once
// The scanner's one view of the host while a scan runs: whether to go on, whether the host process
// is gone, progress and the current plug-in for the host, the host's messages, and the final
// "scan" "done". The entry point owns exactly one; everybody else borrows it.

#include "shared/base/TString.h"

class IRunContext {
public:
    virtual ~IRunContext() = default;

    // Asked before each candidate, after ProcessMessages; false ends the current domain's loop.
    virtual bool ShouldContinue() = 0;
    // True when the host process is gone; may answer false between two real checks.
    virtual bool IsOrphaned() = 0;
    // Once, right after a context with a host link is made, before the database is opened.
    virtual void Start() = 0;
    virtual void Send(const TString &name, const TString &body) = 0;
    virtual void ReportProgress(int total, int current) = 0;
    virtual void ReportCurrentPlugin(const TString &name) = 0;
    // The host's messages that arrived since the last call; main thread only.
    virtual void ProcessMessages() = 0;
};
