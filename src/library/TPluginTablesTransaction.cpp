/*
 * Commits the plug-in tables' transaction through the library's shared commit helper.
 */
#include "library/IFileSystemPlugins.h"

#include "library/TDatabaseControl.h"

void TPluginTablesTransaction::Commit() { SCommitTransaction(mTransaction); }
