#pragma once
// The process-wide start and end of the framework: SSetupApplication once the records, the debug
// options, logging and the environment are in place; Exit once at the end. The fatal paths the
// set-up installs are in FatalHandlers.h, the URL scheme table in UrlSchemeHandlers.h.

class LExecutors;

// The steps that belong to layers above this one (file comparators, the folder metadata reader, the
// library front end); each is optional and runs where the set-up or the exit would have run it.
struct TApplicationSetupHooks {
    void (*mRegisterGenericFileComparator)() = nullptr;
    void (*mRegisterFolderMetadataReader)() = nullptr;
    // LFileSystem::PrepareExit; may throw TException, which Exit logs.
    void (*mPrepareLibraryExit)() = nullptr;
    void (*mClearMetadataReaders)() = nullptr;
};
void SSetApplicationSetupHooks(const TApplicationSetupHooks &hooks);

// The hooks the lower layers call upwards through: the exception log, the fatal-error hook, crash
// handling's needs, the acceptance-test query, the folder of the language file and the message that
// shows an idle task's exception. SSetupApplication installs them first; the entry
// point may do so earlier.
void SInstallAppEnvHooks();

void SSetupApplication();
void Exit();

// The executors the set-up made; null before and after.
LExecutors *SExecutors();
