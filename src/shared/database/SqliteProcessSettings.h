#pragma once
// SQLite's process-wide settings, made before the first connection opens: SQLite takes them only
// until it has initialised itself, so a process that used SQLite directly before (a test opening a
// file through the C interface) keeps SQLite's defaults, which work as well, only slower.
//
// Nothing reads SQLite's memory statistics, and keeping them counts every allocation under a
// process-wide mutex: with them off, each statement prepared costs about a sixth less, and every
// open of the library prepares all its statements.

void SApplySqliteProcessSettings();
