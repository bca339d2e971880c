#pragma once
// The scanner's own descriptors (platform/own_descriptors.h), found by the files they name, so that
// plug-in code that closes or takes one over is caught and a child it forks holds none of them; the
// host link's are noted by its nanomsg socket (nanomsg_socket.h).

#include "shared/filesystem/path.h"

// After the library opened: the library's file and its -wal, -shm and -journal, the log files, standard
// output and error, and the library's locks (library_locks.h). The crash record's descriptor is noted as
// it is opened, before plug-in code runs.
void SNoteScannerDescriptors(const zorvant::filesystem::path &library);
// Once the scans are over, before the library and the log are closed: what the end of the run closes
// itself is no change of plug-in code's. Standard output and error stay noted.
void SForgetScannerDescriptors();
