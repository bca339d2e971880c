#include "platform/posix_lock_probe.h"

#include <fcntl.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

// Above any byte a database engine locks (SQLite's lie at 1 GiB and in the first bytes of its -shm).
constexpr long long kProbeBytes = 1LL << 62;

flock lock_of(short type, long long byte) noexcept {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(byte);
    lock.l_len = 1;
    return lock;
}

} // namespace

bool posix_lock_probe::watch(int descriptor) noexcept {
    if (mDescriptor >= 0) {
        return false;
    }
    mDescriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (mDescriptor < 0) {
        return false;
    }
    mProcess = static_cast<int>(::getpid());
    mByte = kProbeBytes + mProcess;
    flock lock = lock_of(F_WRLCK, mByte);
    if (::fcntl(mDescriptor, F_SETLK, &lock) != 0) {
        return false;
    }
    // A system without open file description locks would take every answer for a dropped lock.
    mWatching = true;
    mWatching = still_held();
    return mWatching;
}

bool posix_lock_probe::still_held() const noexcept {
    if (!mWatching) {
        return true;
    }
    // A read lock conflicts only with write locks, and the byte is write-locked by this process alone
    // for as long as its lock is there: another process can take it only once it is gone.
    flock lock = lock_of(F_RDLCK, mByte);
    if (::fcntl(mDescriptor, F_OFD_GETLK, &lock) != 0) {
        return false;
    }
    return lock.l_type == F_WRLCK && lock.l_pid == mProcess;
}

} // namespace zorvant::platform
