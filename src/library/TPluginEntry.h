#pragma once
// A plug-in as the host hands it to the library: the database files it below "<plugins>" at its
// place in the plug-in tree, with its creator as a keyword.

#include "shared/base/TString.h"

// "::", between the levels of a plug-in's place in the plug-in tree; one shared text.
const TString &SPluginPathSeparator();

struct TPluginEntry {
    TString mName;
    // Levels separated by "::".
    TString mPath;
    TString mDeviceId;
    TString mCreator;

    // "Instrument", "Audio Effect" or "Midi Effect" by the first of ":instr:", ":audiofx:", ":midifx:"
    // that the device id holds; empty when it holds none.
    TString CategoryName() const;
};
