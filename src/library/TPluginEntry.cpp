/*
 * Derives a plug-in's category from its device id and supplies the shared path separator.
 */
#include "library/TPluginEntry.h"

#include "library/LibraryDeviceNames.h"

const TString &SPluginPathSeparator() {
    // Built on the first call; later calls share it.
    static const TString separator("::");
    return separator;
}

TString TPluginEntry::CategoryName() const {
    if (mDeviceId.Contains(":instr:"))
        return SInstrumentCategoryName();
    if (mDeviceId.Contains(":audiofx:"))
        return SAudioEffectCategoryName();
    if (mDeviceId.Contains(":midifx:"))
        return SMidiEffectCategoryName();
    return {};
}
