/*
 * Checks what an adapter passes on to the run context by comparing the calls that a recording
 * context writes down, in order. The stop lives in the context, which the adapters share by
 * reference; an adapter adds the format name and the order of the calls. Adapters can therefore
 * come and go, one per scan, without losing a stop.
 */
#include "scanner/TScannerAdapter.h"

#include "scan_test_support.h"

#include <gtest/gtest.h>

using zrv_test::RecordingRunContext;

TEST(TScannerAdapter, PutsTheFormatNameBeforeThePluginAndTheDetailInBrackets) {
    const struct {
        const char16_t *name;
        const char16_t *detail;
        const char *sent;
    } cases[] = {
        {u"Name", u"", "ReportCurrentPlugin VST2: Name"},
        {u"Name", u"X", "ReportCurrentPlugin VST2: Name [X]"},
        {u"", u"", "ReportCurrentPlugin VST2: "},
    };
    for (const auto &c : cases) {
        RecordingRunContext context;
        TScannerAdapter adapter(u"VST2", context);
        adapter.ReportCurrentPlugin(c.name, c.detail);
        EXPECT_EQ(context.mCalls, std::vector<std::string>{c.sent});
    }
}

TEST(TScannerAdapter, ShouldStopDispatchesFirstAndAsksTheParentOnlyWhileTheHostLetsItGoOn) {
    RecordingRunContext context;
    TScannerAdapter adapter(u"VST3", context);
    // With no stop and a living parent nothing cuts the questions short, so this shows their full
    // order.
    EXPECT_FALSE(adapter.ShouldStop());
    EXPECT_EQ(context.mCalls, (std::vector<std::string>{"ProcessMessages", "ShouldContinue", "IsOrphaned"}));

    context.mCalls.clear();
    context.mOrphaned = true;
    EXPECT_TRUE(adapter.ShouldStop());

    // A stop that arrives with the messages takes effect in the same call.
    context.mCalls.clear();
    // mOrphaned is still true here, so only the absent IsOrphaned call tells that the stop alone
    // decided.
    context.mStopPending = true;
    EXPECT_TRUE(adapter.ShouldStop());
    EXPECT_EQ(context.mCalls, (std::vector<std::string>{"ProcessMessages", "ShouldContinue"}));
}

TEST(TScannerAdapter, ProgressIsSentThenTheMessagesAreDispatched) {
    RecordingRunContext context;
    TScannerAdapter adapter(u"VST3", context);
    adapter.ReportProgress(7, 2);
    EXPECT_EQ(context.mCalls, (std::vector<std::string>{"ReportProgress 7 2", "ProcessMessages"}));
}

TEST(TScannerAdapter, AStopStaysRequestedForTheAdaptersOfLaterScans) {
    RecordingRunContext context;
    {
        TScannerAdapter vst3(u"VST3", context);
        EXPECT_FALSE(vst3.StopWasRequested());
        context.mStopPending = true;
        EXPECT_TRUE(vst3.StopWasRequested());
    }
    // A second adapter on the same context, with the first one destroyed, must still see the stop.
    TScannerAdapter vst2(u"VST2", context);
    EXPECT_TRUE(vst2.StopWasRequested());

    // The orphan check is ShouldStop's alone: asking here would use up its rate limit.
    for (const std::string &call : context.mCalls) {
        EXPECT_NE(call, "IsOrphaned");
    }
}
