#pragma once
// The scanner's own descriptors, noted once the library is open and before the first module is
// checked (see platform/own_descriptors.h): the library's file and its -wal, -shm and -journal, the
// crash record, the log files, standard output and error, found by the files they name. The host
// link's descriptors are noted by its nanomsg socket itself, as long as each socket lives (see
// nanomsg_socket.h). A child that plug-in code forks closes all of them before its code goes on.

#include "shared/filesystem/path.h"

// After the library opened and its crash record was set (SSetPluginCrashRecordFile).
void SNoteScannerDescriptors(const zorvant::filesystem::path &library);
// Once the scans are over, before the library and the log are closed: what the end of the run closes
// itself is no change of plug-in code's. Standard output and error stay noted.
void SForgetScannerDescriptors();
