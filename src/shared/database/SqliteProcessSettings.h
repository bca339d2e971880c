#pragma once
// SQLite's process-wide settings, made before the first connection opens: SQLite takes them only
// until it has initialised itself, so a process that used SQLite directly before (a test opening a
// file through the C interface) keeps SQLite's defaults, which work as well, only slower.
//
// Nothing reads SQLite's memory statistics, and keeping them counts every allocation under a
// process-wide mutex: with them off, each statement prepared costs about a sixth less, and every
// open of the library prepares all its statements.
//
// SQLite's memory comes from the block heap of SqliteBlockHeap.h, which stands in for the lookaside
// memory that Debian's SQLite is built without (so lookaside sizes are not set): the open of the
// library costs a fifth less, 3 to 5 ms of a scan of an empty folder. An earlier cache of freed
// blocks in front of malloc saved only a tenth; cutting fresh blocks from slabs is what pays.

void SApplySqliteProcessSettings();
