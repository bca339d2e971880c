#pragma once
// Whether the process still holds the POSIX record locks (fcntl F_SETLK) it took on a file. Closing any
// descriptor of a file drops every POSIX lock the process holds on it, whichever code of the process
// closes it, and the code that took the locks (a database engine) cannot see it happen.
//
// The probe takes a write lock of its own on one byte far beyond what any program locks (the byte's
// offset holds the process id, so that no two processes' probes meet), through a descriptor of its
// own duplicated from the watched one. A lock of the process conflicts with an open file description
// lock, so one F_OFD_GETLK through that descriptor tells whether the byte is still locked by this
// process: it is gone exactly when a close of the file (or an unlock of the whole file) dropped the
// process's locks on it, with whatever else the process held there.

namespace zorvant::platform {

class posix_lock_probe {
public:
    posix_lock_probe() noexcept = default;
    // The probe's descriptor stays open: its close would drop the very locks it watches.
    ~posix_lock_probe() = default;
    posix_lock_probe(const posix_lock_probe &) = delete;
    posix_lock_probe &operator=(const posix_lock_probe &) = delete;

    // Watches the file that the descriptor names, for the probe's life. False, watching nothing, when
    // the descriptor is not open for writing, the system has no open file description locks, or the
    // probe watched a file before.
    bool watch(int descriptor) noexcept;
    // Stops watching; what the file's locks are then is no concern of the probe's.
    void stop() noexcept { mWatching = false; }

    bool watching() const noexcept { return mWatching; }
    // The probe's own descriptor, -1 before its watch.
    int descriptor() const noexcept { return mDescriptor; }

    // False once the process's locks on the watched file were dropped, also when the probe's own
    // descriptor was closed or replaced (which drops them too); true when watching nothing. One system
    // call; safe after every call into foreign code.
    bool still_held() const noexcept;

private:
    int mDescriptor = -1;
    long long mByte = 0;
    int mProcess = 0;
    bool mWatching = false;
};

} // namespace zorvant::platform
