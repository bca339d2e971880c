/*
 * Turns file notifications into occasional runs of the database's Analyze. The observer passes
 * each notice to OptimizeDB, which counts it and, past the trigger value, restarts the count and
 * lets IsStale decide. The trigger holds the observer by a counted pointer while the observer
 * points back with a plain one, so Forget has to cut that link before the trigger goes away.
 */
#include "shared/oxil-library/TLFileSystemDbStatsTrigger.h"

#include "diagnostics/log_line.h"
#include "library/TFileDatabase.h"
#include "library/TOptimizerStatsComponent.h"

#include <limits>

using namespace zorvant::logging;

void TLFileSystemDbStatsTrigger::TObserver::CountChange() {
    if (mTrigger != nullptr)
        mTrigger->OptimizeDB();
}

TLFileSystemDbStatsTrigger::TLFileSystemDbStatsTrigger(const TPtr<TFileDatabase> &database, std::int32_t triggerValue,
                                                       float staleFactor)
    : mTriggerValue(triggerValue), mStaleFactor(staleFactor), mDatabase(database), mObserver(new TObserver(this)) {}

TLFileSystemDbStatsTrigger::~TLFileSystemDbStatsTrigger() = default;

TPtr<TLFileSystemDbStatsTrigger> TLFileSystemDbStatsTrigger::Create(const TPtr<TFileDatabase> &database,
                                                                    std::int32_t triggerValue, float staleFactor) {
    return TPtr<TLFileSystemDbStatsTrigger>(new TLFileSystemDbStatsTrigger(database, triggerValue, staleFactor));
}

void TLFileSystemDbStatsTrigger::OptimizeDB() {
    // Saturates: a trigger value of the maximum then never fires instead of wrapping to negative.
    if (mChangeCount < std::numeric_limits<std::int32_t>::max())
        ++mChangeCount;
    // With a trigger value of 3, the first three calls return here and the fourth goes on to the
    // check; with 0 every call does.
    if (mChangeCount <= mTriggerValue)
        return;
    // Restarted before the check, so statistics found fresh are not checked again until another
    // full round of changes.
    mChangeCount = 0;
    openLine(kInfo, "Scanner") << "OptimizeDB: Checking whether we should optimize the database. Trigger value: "
                               << mTriggerValue << " Stale factor: " << mStaleFactor;
    if (IsStale(mStaleFactor)) {
        openLine(kInfo) << "OptimizeDB: Optimizing the database";
        // A database closed since (its open failed or it was replaced) has nothing to analyse.
        if (mDatabase && mDatabase->GetConnection() != nullptr)
            mDatabase->Analyze();
    }
}

bool TLFileSystemDbStatsTrigger::IsStale(float staleFactor) {
    return mDatabase && mDatabase->GetOptimizerStatsComponent().IsStale(staleFactor);
}

void TLFileSystemDbStatsTrigger::Forget() {
    if (mObserver)
        mObserver->mTrigger = nullptr;
    mObserver = nullptr;
    mDatabase = nullptr;
    TForgetable::Forget();
}
