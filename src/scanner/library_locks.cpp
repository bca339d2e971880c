/*
 * Keeps two process-wide probes, one for the library's file and one for its -shm, from the watch
 * call to the stop call. The check in between asks both and ends the run when either lock is gone.
 */
#include "scanner/library_locks.h"

#include "platform/own_descriptors.h"
#include "platform/posix_lock_probe.h"
#include "scanner/plugin_code_owner.h"
#include "scanner/run_end_as_crash.h"

namespace NPlugins {

namespace {

zorvant::platform::posix_lock_probe gLibraryProbe;
zorvant::platform::posix_lock_probe gShmProbe;

} // namespace

bool SWatchLibraryLocks(int libraryDescriptor, int shmDescriptor) noexcept {
    // Both or neither: a missing descriptor or a probe that fails turns the whole watch off.
    const bool watched = libraryDescriptor >= 0 && shmDescriptor >= 0 && gLibraryProbe.watch(libraryDescriptor) &&
                         gShmProbe.watch(shmDescriptor);
    // Also a probe that could not take its lock keeps its descriptor, which a forked copy must not hold.
    for (const zorvant::platform::posix_lock_probe *probe : {&gLibraryProbe, &gShmProbe}) {
        zorvant::platform::note_own_descriptor(probe->descriptor(), false);
    }
    if (!watched) {
        gLibraryProbe.stop();
        gShmProbe.stop();
    }
    return watched;
}

void SStopWatchingLibraryLocks() noexcept {
    for (zorvant::platform::posix_lock_probe *probe : {&gLibraryProbe, &gShmProbe}) {
        // Before stop, while the probe can still tell which descriptor it watches with.
        zorvant::platform::forget_own_descriptor(probe->descriptor());
        probe->stop();
    }
}

void SCheckLibraryLocks() noexcept {
    // Both probes are asked before the branch so that the crash line can name both files; with
    // only the second lock gone it says "-shm file".
    const bool file = !gLibraryProbe.still_held();
    const bool shm = !gShmProbe.still_held();
    if (!file && !shm) {
        return;
    }
    SEndRunAsCrash(SPluginCallOwner(), [&](auto &line) {
        line << " dropped the scanner's locks on the library's "
             << (file && shm ? "file and -shm file"
                 : file      ? "file"
                             : "-shm file");
    });
}

} // namespace NPlugins
