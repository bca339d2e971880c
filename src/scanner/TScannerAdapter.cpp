/*
 * Puts the format name before plug-in texts and passes a scan's reports and stop questions to one
 * run context, which holds the state that decides a stop.
 */
#include "scanner/TScannerAdapter.h"

#include <utility>

TScannerAdapter::TScannerAdapter(TString formatName, IRunContext &runContext)
    : mFormatName(std::move(formatName)), mRunContext(&runContext) {}

bool TScannerAdapter::ShouldStop() {
    mRunContext->ProcessMessages();
    // A known stop returns here, so the orphan check is asked only while the scan would otherwise
    // go on.
    if (!mRunContext->ShouldContinue()) {
        return true;
    }
    return mRunContext->IsOrphaned();
}

void TScannerAdapter::ReportCurrentPlugin(const TString &name, const TString &detail) {
    TString text = mFormatName + u": " + name;
    if (!detail.IsEmpty()) {
        text += u" [" + detail + u"]";
    }
    mRunContext->ReportCurrentPlugin(text);
}

void TScannerAdapter::ReportProgress(std::uint32_t total, std::uint32_t current) {
    mRunContext->ReportProgress(static_cast<int>(total), static_cast<int>(current));
    mRunContext->ProcessMessages();
}

bool TScannerAdapter::StopWasRequested() {
    mRunContext->ProcessMessages();
    return !mRunContext->ShouldContinue();
}
