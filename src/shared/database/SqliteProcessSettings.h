#pragma once
// SQLite's process-wide settings, made before the first connection opens: SQLite takes them only
// until it has initialised itself, so a process that used SQLite directly before (a test opening a
// file through the C interface) keeps SQLite's defaults, which work as well, only slower.
//
// Nothing reads SQLite's memory statistics, and keeping them counts every allocation under a
// process-wide mutex: with them off, each statement prepared costs about a sixth less, and every
// open of the library prepares all its statements.
//
// The lookaside sizes are not set: Debian's SQLite is built without lookaside memory. SQLite's
// memory stays with malloc; a cache of its small freed blocks in that place made the preparing
// about a tenth cheaper, a millisecond or two of a run, too little for an allocator of our own.

void SApplySqliteProcessSettings();
