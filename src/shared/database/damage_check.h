#pragma once
// Whether a database file is damaged, as a connection of its own finds it: the check before the
// corruption marker is written. The connection that met the damage may be reading something other
// than the file: its file descriptor closed and the number reused behind SQLite's back (plug-in code
// that closes the process's descriptors and opens files of its own does that). The marker makes the
// host throw the library away, so it is written only for damage of the file itself.

#include "shared/filesystem/path.h"

namespace zorvant::database {

// True when a new read-only connection cannot open the file as a database or its quick check
// ("PRAGMA quick_check") reports a fault. False when the check finds the file sound, and also when
// the check cannot be made (no such file, busy, an I/O error): damage that is not seen is not
// confirmed.
bool fileFoundDamaged(const filesystem::path &database);

} // namespace zorvant::database
