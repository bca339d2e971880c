#pragma once
// Where the operating system's volume events come from: supplied by the embedding application.
// The front end registers its notifications object with it and keeps the registration it answers.

#include "shared/base/TForgetable.h"
#include "shared/base/TInterfacePair.h"
#include "shared/base/TPtr.h"
#include "shared/oxil-library/TFileSystemNotifications.h"

class IOsVolumeChangesSource {
public:
    virtual TPtr<TForgetable> RegisterObserver(const TInterfacePair<IOsVolumeChangesObserver> &observer) = 0;

protected:
    ~IOsVolumeChangesSource() = default;
};
