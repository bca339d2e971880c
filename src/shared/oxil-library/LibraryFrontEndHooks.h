#pragma once
// What the library front end installs into the layers below it at start-up: the steps of the
// application set-up (at start the generic file comparator and the folder metadata reader, at exit
// the front end's exit preparation and the release of the metadata readers), the metadata key
// lookup of the library database's SQL functions, the slice-root lookup of its clean-up and the
// versions of the registered metadata readers, with which the database decides on a rescan. The
// entry point calls it before SSetupApplication.

void SInstallLibraryFrontEndHooks();
