/*
 * Carries out the start-up debug options in a fixed order, and later reports options that are
 * unknown or repeated. The check reads only the first option set and changes nothing in it.
 */
#include "appenv/StartupDebugOptions.h"

#include "appenv/DebugOptions.h"
#include "appenv/Messages.h"
#include "diagnostics/assert_log.h"
#include "diagnostics/trace_output.h"
#include "shared/base/FatalExit.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TNarrowString.h"
#include "shared/system/ProcessorSets.h"
#include "shared/system/TMilliSecondsStamp.h"

#include <strings.h>

void SApplyStartupDebugOptions() {
    SInitProcessStartStamp();
    SInitRealTimeThreadAffinity();
    (void)STraceLogPath();
    SApplyAssertModeOption();
    if (SFindCurrentDebugOption("ForceCrashWithAccessViolation"))
        SForceCrash();
}

void SCheckDebugOptions() {
    auto &store = SDebugOptions();
    if (store.mSets.empty())
        return;
    // A copy: a message handler may look options up while the check walks them.
    const TDebugOptionSet options = store.mSets.front();
    for (auto entry = options.begin(); entry != options.end(); ++entry) {
        const TString key = TString::FromUtf8(entry->mKey);
        // An unknown option is not tested for repetition as well, so it gives one message per
        // entry.
        if (!SIsKnownDebugOption(entry->mKey)) {
            SMessageBox(kPlainMessage, NTexts::ALog::sErrorUnknownOption, key);
            continue;
        }
        // Looks only at later entries, ignoring case, and stops at the first match: a known option
        // given three times is reported twice.
        for (auto later = std::next(entry); later != options.end(); ++later) {
            if (strcasecmp(later->mKey.c_str(), entry->mKey.c_str()) == 0) {
                SMessageBox(kPlainMessage, NTexts::ALog::sErrorDuplicateOption, key);
                break;
            }
        }
    }
}
