#pragma once
// The scanner adapter over the process's run context: every plug-in text it sends begins with the
// format name ("VST3", "VST2"). One is made on the stack for each scan.

#include "scanner/IRunContext.h"
#include "scanner/IScannerAdapter.h"

class TScannerAdapter final : public NPlugins::IScannerAdapter {
public:
    // The run context is borrowed and outlives the scan.
    TScannerAdapter(TString formatName, IRunContext &runContext);

    // Dispatches the host's messages first, so that a stop that has arrived takes effect now.
    bool ShouldStop() override;
    // "<format>: <name>", with " [<detail>]" when the detail is not empty.
    void ReportCurrentPlugin(const TString &name, const TString &detail) override;
    // Sends, then dispatches the host's messages.
    void ReportProgress(std::uint32_t total, std::uint32_t current) override;
    // The host's stop clears the run context's running flag for the rest of the process, so the
    // context itself carries the stop from one scan to the next. The messages are dispatched first;
    // the orphan check is left to ShouldStop, whose rate limit it would otherwise use up.
    bool StopWasRequested() override;

private:
    TString mFormatName;
    IRunContext *mRunContext;
};
