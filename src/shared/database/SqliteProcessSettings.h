#pragma once
// SQLite's process-wide settings, made before the first connection opens: SQLite takes them only
// until it has initialised itself, so a process that used SQLite directly before (a test opening a
// file through the C interface) keeps SQLite's defaults, which work as well, only slower.
//
// Every open of the library prepares all its statements, and preparing is mostly making and freeing
// small blocks of memory. They come from the block cache of SqliteBlockCache.h. Nothing reads
// SQLite's memory statistics, and keeping them counts every allocation under a process-wide mutex:
// they are off, which makes each open about a sixth cheaper.

void SApplySqliteProcessSettings();
