#pragma once
// Reading the plug-in queries of the plug-in tables into records, and the orders in which the scan
// gets its stored plug-ins and modules back: whatever did not finish its scan comes first, so that
// where two stored rows share a device id the unfinished one is the one the scan sees first.

#include "library/IFileSystemPlugins.h"

class TDbStatement;

// Steps a bound plug-in query to its end: one record per row, in row order. The fourteen columns
// are plugin_id, module_id, path, relpath, name, vendor, scanstate, version, sdk_version,
// dev_identifier, enabled, the domain id, flags and processor; a row with fewer throws TException.
// The statement is not reset here: its caller holds it.
TPluginDataVector SQueryToPluginDataVector(TDbStatement &statement);

// States 0 and 4 before all others, each group by ascending plug-in id.
void SSortInPluginOrder(TPluginDataVector &plugins);
// State 0 before all others, each group by ascending module id.
void SSortInModuleOrder(TPluginModuleRows &modules);
