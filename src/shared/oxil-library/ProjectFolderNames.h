#pragma once
// Candidate names for a new project folder. The front end asks a generator for the names 0, 1, 2, ...
// until one is free: 0 is the plain name, n >= 1 the name with "-n". Every candidate ends in
// " Project", the mark by which a project folder is known by its name.

#include "shared/filesystem/path.h"
#include "shared/system/TDate.h"

#include <cstdint>
#include <functional>

using TProjectFolderNameGenerator = std::function<zorvant::filesystem::path(std::int32_t)>;

// The path in normal form when its text already ends in " Project", else the path with " Project" appended.
zorvant::filesystem::path SProjectFolderPath(const zorvant::filesystem::path &path);
// SProjectFolderPath of the base for n < 1, else of the base followed by "-" and n.
zorvant::filesystem::path SNumberedProjectFolderPath(const zorvant::filesystem::path &base, std::int32_t n);
// "<date> <time> Temp" of the local time given (layouts 2 and 3), made a valid file name.
TString STemporaryProjectFolderName(const TDate &localTime);

TProjectFolderNameGenerator SMakeProjectFolderNameGenerator(const zorvant::filesystem::path &base);
// Candidates in the folder named after the time the generator is made, so that all of them share
// one stamp and differ only in their number.
TProjectFolderNameGenerator SMakeTemporaryProjectFolderNameGenerator(const zorvant::filesystem::path &folder,
                                                                     const TDate &localTime = TDate::Now(false));
