#pragma once
// The run context of a scan without a host link: it never asks the scan to stop and reports to
// nobody.

#include "scanner/IRunContext.h"

class TNullRunContext final : public IRunContext {
public:
    bool ShouldContinue() override { return true; }
    bool IsOrphaned() override { return false; }
    void Start() override;
    void Send(const TString &name, const TString &body) override;
    void ReportProgress(int total, int current) override;
    void ReportCurrentPlugin(const TString &name) override;
    void ProcessMessages() override;
};
