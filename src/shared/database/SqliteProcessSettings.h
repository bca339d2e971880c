#pragma once
// SQLite's process-wide settings, made before the first connection opens: SQLite takes them only
// until it has initialised itself, so a process that used SQLite directly before (a test opening a
// file through the C interface) keeps SQLite's defaults, which work as well, only slower.
//
// Nothing reads SQLite's memory statistics, and keeping them counts every allocation under a
// process-wide mutex: with them off, each statement prepared costs about a sixth less, and every
// open of the library prepares all its statements.
//
// SQLite's memory stays with malloc. Debian's SQLite is built without lookaside memory (so its sizes
// are not set) and without MEMSYS5. An allocator of our own in malloc's place saved only 2 to 3 ms
// of a 35 to 50 ms scan of an empty folder, and brought what malloc does not: memory kept per block
// size for good, a lock that a child forked by plug-in code could inherit held, and nothing for
// AddressSanitizer to watch. A general-purpose replacement allocator was slower in wall time.

void SApplySqliteProcessSettings();
