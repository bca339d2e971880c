#pragma once
// TLFileSystemDbStatsTrigger: keeps the query planner's statistics in step with a library that keeps
// changing. Its observer counts the front end's change notifications; each time more than the
// trigger value of them have arrived, the trigger asks whether the statistics that "ANALYZE" stored
// are stale by more than the stale factor and, if so, runs "ANALYZE".
//
// Main thread only: the counter is a plain integer.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/oxil-library/TFileSystemNotifications.h"

#include <cstdint>

class TFileDatabase;

class TLFileSystemDbStatsTrigger : public TForgetable {
public:
    // Every removed, changed or updated file counts as one change.
    class TObserver : public TFileSystemObserver {
    public:
        explicit TObserver(TLFileSystemDbStatsTrigger *trigger) : mTrigger(trigger) {}

        void OnFileRemoved(const TFileRemovedNotice &) override { CountChange(); }
        void OnFileChanged(const TFileChangedNotice &) override { CountChange(); }
        void OnFileUpdated(const TFileUpdatedNotice &) override { CountChange(); }

    private:
        friend class TLFileSystemDbStatsTrigger;
        void CountChange();

        // Cleared when the trigger forgets, so an observer someone still holds goes quiet.
        TLFileSystemDbStatsTrigger *mTrigger;
    };

    static TPtr<TLFileSystemDbStatsTrigger> Create(const TPtr<TFileDatabase> &database, std::int32_t triggerValue,
                                                   float staleFactor);

    // One change seen.
    void OptimizeDB();

    // The observer to register with the front end.
    TFileSystemObserver *GetObserver() const noexcept { return mObserver.Get(); }
    std::int32_t GetTriggerValue() const noexcept { return mTriggerValue; }
    float GetStaleFactor() const noexcept { return mStaleFactor; }
    std::int32_t GetChangeCount() const noexcept { return mChangeCount; }
    TFileDatabase *GetFileDatabase() const noexcept { return mDatabase.Get(); }

    // Out of line, where the database's header is: this one only names the database.
    ~TLFileSystemDbStatsTrigger() override;
    void Forget() override;

protected:
    TLFileSystemDbStatsTrigger(const TPtr<TFileDatabase> &database, std::int32_t triggerValue, float staleFactor);

    // Whether a table's row count has moved beyond the stale factor from what the statistics
    // recorded: the database's optimiser statistics component answers, and statistics it has not
    // prepared (DBStats) are never stale.
    virtual bool IsStale(float staleFactor);

private:
    std::int32_t mTriggerValue;
    float mStaleFactor;
    std::int32_t mChangeCount = 0;
    TPtr<TFileDatabase> mDatabase;
    TPtr<TObserver> mObserver;
};
