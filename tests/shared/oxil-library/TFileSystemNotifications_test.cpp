/*
 * Checks how a list of observers hands out file, flush, batch and volume notices. Recorders write
 * to one shared log, so the expected lists show both who was told and in which order. The list
 * does not keep its observers alive: a destroyed one leaves an empty entry that notices skip and
 * the next RemoveObserver call sweeps away. Batches nest, and the end is reported when the
 * outermost one closes.
 */
#include "shared/oxil-library/TFileSystemNotifications.h"

#include "shared/base/TPtr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts its own name before each line, which tells apart several recorders that share one log.
class TRecordingObserver : public TFileSystemObserver {
public:
    explicit TRecordingObserver(std::vector<std::string> *log, std::string name, bool suspended = false)
        : mLog(log), mName(std::move(name)), mSuspended(suspended) {}

    bool IsSuspended() override { return mSuspended; }
    void OnFileRemoved(const TFileRemovedNotice &notice) override {
        Note("removed " + std::to_string(notice.mFileId) + " " + notice.mPath.ToStdString() +
             (notice.mIsFolder ? " folder" : ""));
    }
    void OnFileChanged(const TFileChangedNotice &notice) override {
        Note("changed " + std::to_string(notice.mFileId));
        // The hook runs after the line is written, so the log keeps this notice even when the hook
        // destroys another observer.
        if (mOnChanged)
            mOnChanged();
    }
    void OnFileUpdated(const TFileUpdatedNotice &notice) override { Note("updated " + std::to_string(notice.mFileId)); }
    void OnFlush() override { Note("flush"); }
    void OnBatchBegin() override { Note("batch"); }
    void OnBatchEnd() override { Note("/batch"); }
    void OnVolumeEvent1(const TVolumeEvent &event) override { Note("volume1 " + event.mVolumePath.ToStdString()); }
    void OnVolumeEvent0(const TVolumeEvent &event) override { Note("volume0 " + event.mVolumePath.ToStdString()); }

    std::function<void()> mOnChanged;

private:
    void Note(const std::string &text) { mLog->push_back(mName + ": " + text); }

    std::vector<std::string> *mLog;
    std::string mName;
    bool mSuspended;
};

using TLog = std::vector<std::string>;

TEST(TFileSystemNotifications, SuspendedObserversHearOfFilesOnlyWhenForced) {
    TLog log;
    TPtr<TFileSystemNotifications> notifications(new TFileSystemNotifications());
    TPtr<TRecordingObserver> awake(new TRecordingObserver(&log, "a"));
    TPtr<TRecordingObserver> asleep(new TRecordingObserver(&log, "s", true));
    notifications->AddObserver(awake.Get());
    notifications->AddObserver(asleep.Get());

    // The last argument of these six calls is the force flag. The first three pass false and reach
    // the awake observer alone; the next three pass true and reach both.
    notifications->NotifyChange(1, 99, false);
    notifications->NotifyRemoved(2, TString("/m/x.wav"), true, false);
    notifications->NotifyUpdated(3, false);
    notifications->NotifyChange(4, 0, true);
    notifications->NotifyRemoved(5, TString("/m/y.wav"), false, true);
    notifications->NotifyUpdated(6, true);
    // Flushes and volume events take no force flag and reach the suspended observer too.
    notifications->Flush();
    notifications->OnVolumeEvent1(TString("/media/usb"));
    notifications->OnVolumeEvent0(TString("/media/usb"));
    EXPECT_EQ(log, (TLog{"a: changed 1", "a: removed 2 /m/x.wav folder", "a: updated 3", "a: changed 4", "s: changed 4",
                         "a: removed 5 /m/y.wav", "s: removed 5 /m/y.wav", "a: updated 6", "s: updated 6", "a: flush",
                         "s: flush", "a: volume1 /media/usb", "s: volume1 /media/usb", "a: volume0 /media/usb",
                         "s: volume0 /media/usb"}));
}

TEST(TFileSystemNotifications, DestroyedObserversAreSkippedAndSweptByTheNextRemoval) {
    TLog log;
    TPtr<TFileSystemNotifications> notifications(new TFileSystemNotifications());
    EXPECT_EQ(notifications->RemoveObserver(nullptr), 0);
    TPtr<TRecordingObserver> kept(new TRecordingObserver(&log, "k"));
    TPtr<TRecordingObserver> gone(new TRecordingObserver(&log, "g"));
    TPtr<TRecordingObserver> twice(new TRecordingObserver(&log, "t"));
    notifications->AddObserver(gone.Get());
    notifications->AddObserver(twice.Get());
    notifications->AddObserver(kept.Get());
    // Adding an observer again makes a second entry, so it hears each notice twice, once at each
    // of its places in the list.
    notifications->AddObserver(twice.Get());
    // Drops the last count, which destroys the observer and leaves its entry empty.
    gone = nullptr;

    notifications->NotifyUpdated(7, false);
    EXPECT_EQ(log, (TLog{"t: updated 7", "k: updated 7", "t: updated 7"}));
    // The empty entry still counts here, because sending a notice skips it without taking it out.
    EXPECT_EQ(notifications->EntryCount(), 4);
    // The result is the number of entries left, not of those removed. Of the four, the empty one
    // and both of this observer's go, which leaves 1.
    EXPECT_EQ(notifications->RemoveObserver(twice.Get()), 1);
    log.clear();
    notifications->NotifyUpdated(8, false);
    EXPECT_EQ(log, (TLog{"k: updated 8"}));
}

TEST(TFileSystemNotifications, AnObserverDestroyingAnotherMidNoticeLeavesANullEntry) {
    TLog log;
    TPtr<TFileSystemNotifications> notifications(new TFileSystemNotifications());
    TPtr<TRecordingObserver> first(new TRecordingObserver(&log, "1"));
    TPtr<TRecordingObserver> second(new TRecordingObserver(&log, "2"));
    // Destroys the second observer while the notice is on its way, after the first was told and
    // before the second's turn. The loop therefore has to look at each entry anew.
    first->mOnChanged = [&second] { second = nullptr; };
    notifications->AddObserver(first.Get());
    notifications->AddObserver(second.Get());
    notifications->NotifyChange(1, 0, false);
    EXPECT_EQ(log, (TLog{"1: changed 1"}));
    // Removing null sweeps the emptied entry; the 1 is the first observer, which stays.
    EXPECT_EQ(notifications->RemoveObserver(nullptr), 1);
}

TEST(TFileSystemNotifications, BatchesTellObserversOfTheirBeginAndOfTheEndOfTheLast) {
    TLog log;
    TPtr<TFileSystemNotifications> notifications(new TFileSystemNotifications());
    TPtr<TRecordingObserver> early(new TRecordingObserver(&log, "e"));
    notifications->AddObserver(early.Get());
    {
        TFileSystemBatchScope outer(notifications.Get());
        // Declared after the outer scope and so destroyed before it, which is why the log has no
        // batch end for this observer.
        TPtr<TRecordingObserver> late(new TRecordingObserver(&log, "l"));
        {
            TFileSystemBatchScope inner(notifications.Get());
            // Joining while a batch runs brings the begin notice at once. The early observer,
            // already in the list when the batch opened, gets no such line.
            notifications->AddObserver(late.Get());
        }
        // Closing the inner scope lowers the count from 2 to 1 and tells nobody, since the outer
        // batch is still open.
        EXPECT_EQ(notifications->BatchCount(), 1);
        EXPECT_EQ(log, (TLog{"l: batch"}));
    }
    EXPECT_EQ(log, (TLog{"l: batch", "e: /batch"}));
    EXPECT_EQ(notifications->BatchCount(), 0);

    // A scope that outlives its notifications ends nothing.
    auto scope = std::make_unique<TFileSystemBatchScope>(notifications.Get());
    // The batch is still open at this point, so the scope's destructor in the next step runs with
    // its notifications already gone.
    notifications = nullptr;
    scope.reset();
}

} // namespace
