#pragma once
// The class registry is linked once per process, as at start-up; every test that needs the linked
// registry asks for it here, in whatever order the tests run.

#include "document/TClassDescription.h"

inline void SLinkRegistryOnce() {
    static const bool linked = (TClassDescription::LinkAll(), true);
    (void)linked;
}
