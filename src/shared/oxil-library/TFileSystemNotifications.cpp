/*
 * Delivers library and volume events to a list of weakly held observers, in the order they were
 * added. File notices pass through NotifyGated, which leaves out suspended observers unless the
 * notice is forced; flushes, batch ends and volume events go straight through NotifyAll. Batches
 * are counted, so nested ones end as one. TFileSystemBatchScope ties one count to a C++ scope.
 */
#include "shared/oxil-library/TFileSystemNotifications.h"

#include <cstddef>
#include <utility>

void TFileSystemNotifications::AddObserver(TFileSystemObserver *observer) {
    mObservers.emplace_back(observer);
    // An observer that joins during a batch is told once that one is open, however many batches
    // are nested.
    if (mBatchCount > 0)
        observer->OnBatchBegin();
}

std::int32_t TFileSystemNotifications::RemoveObserver(TFileSystemObserver *observer) {
    std::size_t index = 0;
    while (index < mObservers.size()) {
        TFileSystemObserver *target = mObservers[index].Get();
        // After an erase the next entry moves into this index, so the index advances only when an
        // entry is kept. Neighbouring duplicates are thus all removed.
        if (target == nullptr || target == observer)
            mObservers.erase(mObservers.begin() + static_cast<std::ptrdiff_t>(index));
        else
            ++index;
    }
    return static_cast<std::int32_t>(mObservers.size());
}

// Walks by index and re-reads the size at every step: an observer may destroy another one (its
// entry then reads null) while it is told.
template <class TCall> void TFileSystemNotifications::NotifyAll(TCall &&call) {
    // Entries appended during the walk are told as well. An index also survives the reallocation
    // such an append may cause, which an iterator would not.
    for (std::size_t index = 0; index < mObservers.size(); ++index)
        if (TFileSystemObserver *observer = mObservers[index].Get())
            call(*observer);
}

template <class TCall> void TFileSystemNotifications::NotifyGated(bool force, TCall &&call) {
    NotifyAll([&](TFileSystemObserver &observer) {
        // IsSuspended is asked first, so it is called even for a forced notice.
        if (!observer.IsSuspended() || force)
            call(observer);
    });
}

void TFileSystemNotifications::NotifyChange(std::int32_t fileId, std::int32_t, bool force) {
    // The notice lives on this stack frame and is passed by reference; an observer that needs it
    // later must copy it.
    const TFileChangedNotice notice{fileId, false};
    NotifyGated(force, [&](TFileSystemObserver &observer) { observer.OnFileChanged(notice); });
}

void TFileSystemNotifications::NotifyRemoved(std::int32_t fileId, const TString &path, bool isFolder, bool force) {
    const TFileRemovedNotice notice{fileId, path, isFolder};
    NotifyGated(force, [&](TFileSystemObserver &observer) { observer.OnFileRemoved(notice); });
}

void TFileSystemNotifications::NotifyUpdated(std::int32_t fileId, bool force) {
    const TFileUpdatedNotice notice{fileId};
    NotifyGated(force, [&](TFileSystemObserver &observer) { observer.OnFileUpdated(notice); });
}

void TFileSystemNotifications::Flush() {
    NotifyAll([](TFileSystemObserver &observer) {
        // Asked as every notice asks, but a flush reaches suspended observers too.
        (void)observer.IsSuspended();
        observer.OnFlush();
    });
}

void TFileSystemNotifications::BeginBatch() { ++mBatchCount; }

void TFileSystemNotifications::EndBatch() {
    // Only the step from 1 to 0 tells the observers: with two batches open, the first call leaves
    // 1 and stays silent. Each call must match an earlier BeginBatch, or the count goes below 0
    // and later batches no longer end at 0.
    if (--mBatchCount == 0)
        NotifyAll([](TFileSystemObserver &observer) { observer.OnBatchEnd(); });
}

void TFileSystemNotifications::OnVolumeEvent1(const TString &volumePath) {
    const TVolumeEvent event{volumePath, 1};
    NotifyAll([&](TFileSystemObserver &observer) { observer.OnVolumeEvent1(event); });
}

void TFileSystemNotifications::OnVolumeEvent0(const TString &volumePath) {
    const TVolumeEvent event{volumePath, 0};
    NotifyAll([&](TFileSystemObserver &observer) { observer.OnVolumeEvent0(event); });
}

TFileSystemBatchScope::TFileSystemBatchScope(TFileSystemNotifications *notifications) : mNotifications(notifications) {
    // With a null pointer the count stays 0 and the destructor does nothing.
    if (notifications != nullptr) {
        notifications->BeginBatch();
        mCount = 1;
    }
}

TFileSystemBatchScope::~TFileSystemBatchScope() {
    // The weak pointer reads null once the notifications are destroyed; their batch count went
    // with them, so nothing is left to end.
    if (mCount > 0)
        if (TFileSystemNotifications *notifications = mNotifications.Get())
            notifications->EndBatch();
}
