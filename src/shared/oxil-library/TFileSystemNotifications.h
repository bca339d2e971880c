#pragma once
// The observers of the library front end and the list that tells them about removed, changed and
// updated library entries, the end of a change batch and the volume events of the operating system.
// Observers are held weakly: one that is destroyed drops out of the list by itself.
//
// Main thread only; neither the list nor the batch count is locked.

#include "shared/base/TForgetable.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <vector>

struct TFileRemovedNotice {
    std::int32_t mFileId = 0;
    TString mPath;
    bool mIsFolder = false;
};

struct TFileChangedNotice {
    std::int32_t mFileId = 0;
    // Always false in this system.
    bool mFlag = false;
};

struct TFileUpdatedNotice {
    std::int32_t mFileId = 0;
};

struct TVolumeEvent {
    TString mVolumePath;
    std::int32_t mFlag = 0;
};

class TFileSystemObserver : public TForgetable {
public:
    // A suspended observer hears of removed, changed and updated files only when the notice is
    // forced, that is for files below one of the library's roots.
    virtual bool IsSuspended() { return false; }
    virtual void OnFileRemoved(const TFileRemovedNotice &notice) { (void)notice; }
    virtual void OnFileChanged(const TFileChangedNotice &notice) { (void)notice; }
    virtual void OnFileUpdated(const TFileUpdatedNotice &notice) { (void)notice; }
    virtual void OnFlush() {}
    virtual void OnBatchBegin() {}
    virtual void OnBatchEnd() {}
    virtual void OnVolumeEvent1(const TVolumeEvent &event) { (void)event; }
    virtual void OnVolumeEvent0(const TVolumeEvent &event) { (void)event; }
};

// How the operating system's volume changes reach the library.
class IOsVolumeChangesObserver {
public:
    virtual ~IOsVolumeChangesObserver() = default;
    virtual void OnVolumeEvent1(const TString &volumePath) = 0;
    virtual void OnVolumeEvent0(const TString &volumePath) = 0;
};

class TFileSystemNotifications : public TForgetable, public IOsVolumeChangesObserver {
public:
    TFileSystemNotifications() = default;

    // No check for an observer already listed: one added twice is told twice.
    void AddObserver(TFileSystemObserver *observer);
    // Removes the observer's entries and every entry whose observer is gone; the entries left.
    std::int32_t RemoveObserver(TFileSystemObserver *observer);

    void NotifyChange(std::int32_t fileId, std::int32_t unused, bool force);
    void NotifyRemoved(std::int32_t fileId, const TString &path, bool isFolder, bool force);
    void NotifyUpdated(std::int32_t fileId, bool force);
    void Flush();
    // The batch count is raised by nothing in this system; ending the last open batch tells every
    // observer.
    void BeginBatch();
    void EndBatch();
    std::int32_t BatchCount() const { return mBatchCount; }

    void OnVolumeEvent1(const TString &volumePath) override;
    void OnVolumeEvent0(const TString &volumePath) override;

    std::int32_t EntryCount() const { return static_cast<std::int32_t>(mObservers.size()); }

private:
    template <class TCall> void NotifyGated(bool force, TCall &&call);
    template <class TCall> void NotifyAll(TCall &&call);

    std::vector<TWeakPtr<TFileSystemObserver>> mObservers;
    std::int32_t mBatchCount = 0;
};

// Holds one change batch of the notifications open and ends it when destroyed, when the
// notifications still exist.
class TFileSystemBatchScope {
public:
    explicit TFileSystemBatchScope(TFileSystemNotifications *notifications);
    TFileSystemBatchScope(const TFileSystemBatchScope &) = delete;
    TFileSystemBatchScope &operator=(const TFileSystemBatchScope &) = delete;
    ~TFileSystemBatchScope();

private:
    std::int32_t mCount = 0;
    TWeakPtr<TFileSystemNotifications> mNotifications;
};
