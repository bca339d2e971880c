/*
 * Drives the context through its interface for three rounds and checks that it goes on, is not
 * orphaned and takes reports and a final message.
 */
#include "scanner/TNullRunContext.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TNullRunContext, NeverStopsAndReportsToNobody) {
    std::unique_ptr<IRunContext> context = std::make_unique<TNullRunContext>();
    for (int i = 0; i < 3; ++i) {
        context->ProcessMessages();
        EXPECT_TRUE(context->ShouldContinue());
        EXPECT_FALSE(context->IsOrphaned());
        context->ReportCurrentPlugin(TString("VST2: a [b]"));
        context->ReportProgress(3, i);
    }
    context->Send(TString("scan"), TString("done"));
}
