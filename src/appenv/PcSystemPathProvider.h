#pragma once
// Where the environment gets the system's folders from. The real provider answers from the XDG base
// directories: local application data is $XDG_DATA_HOME, roaming application data $XDG_CONFIG_HOME,
// the cache $XDG_CACHE_HOME, program data the first folder of $XDG_DATA_DIRS. The null provider,
// which an environment holds until it is initialised, knows no folder at all.
#include "appenv/AppEnv.h"

namespace NAppEnv {

class IPcSystemPathProvider {
public:
    virtual path GetLocalAppDataFolder() = 0;
    virtual path GetRoamingAppDataFolder() = 0;
    virtual path GetProgramDataFolder() = 0;
    virtual path GetDocumentsFolder() = 0;
    virtual path GetTempFolder() = 0;
    // Windows kept its caches below local application data; here they have a base folder of their own.
    virtual path GetCacheDataFolder() = 0;

protected:
    ~IPcSystemPathProvider() = default;
};
using TPathProviderRef = TCountedPair<IPcSystemPathProvider>;

class TPcSystemPathProvider : public TForgetable, public IPcSystemPathProvider {
public:
    path GetLocalAppDataFolder() override;
    path GetRoamingAppDataFolder() override;
    // Also logs "PcEnvInit: Looking for global app dir at location " and the path.
    path GetProgramDataFolder() override;
    path GetDocumentsFolder() override;
    path GetTempFolder() override;
    path GetCacheDataFolder() override;
};

class TNullPcSystemPathProvider : public TForgetable, public IPcSystemPathProvider {
public:
    path GetLocalAppDataFolder() override { return {}; }
    path GetRoamingAppDataFolder() override { return {}; }
    path GetProgramDataFolder() override { return {}; }
    path GetDocumentsFolder() override { return {}; }
    path GetTempFolder() override { return {}; }
    path GetCacheDataFolder() override { return {}; }
};

} // namespace NAppEnv
