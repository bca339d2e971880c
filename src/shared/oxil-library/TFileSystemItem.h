#pragma once
// The item lives with the library locations, which make it; the front end's interfaces answer it.

#include "library/TFileSystemItem.h"
