#pragma once
// The locks that the library's SQLite connection holds on its files, which plug-in code that opens one
// of those files and closes it again drops behind the connection's back (platform/posix_lock_probe.h):
// another process would then take the library for unused, rebuild its -shm under the scanner or write
// its log into the file and remove it, and what the scanner wrote next would be lost or would damage
// the file.
//
// In write-ahead-log mode the connection holds its locks for its whole life: a shared lock on the
// library's file and one on the -shm's DMS byte. A library in rollback-journal mode is locked only
// inside a transaction, and no transaction of the scanner spans a call into plug-in code: nothing is
// watched then.

namespace NPlugins {

// After the library opened, given a descriptor of its file and one of its -shm (-1 for none): watches
// both in write-ahead-log mode, that is when the -shm is open. Whether they are watched; the library's
// descriptors then need no check of what they name, since a close or a dup2 onto one drops the locks.
// The probes' descriptors are the scanner's own, closed in a forked copy.
bool SWatchLibraryLocks(int libraryDescriptor, int shmDescriptor) noexcept;
// Before the library closes at the end of the run, which drops the locks.
void SStopWatchingLibraryLocks() noexcept;

// Where the process state is put back, before anything is written again: locks that are gone end the
// run as the crash of the module being checked.
void SCheckLibraryLocks() noexcept;

} // namespace NPlugins
