/*
 * Builds candidate paths for project folders from a base path and a number. A generator keeps the
 * base and, for each number asked, adds the number first and the project suffix last. Nothing here
 * looks at the disk, so finding a free name is left to the caller.
 */
#include "shared/oxil-library/ProjectFolderNames.h"

#include "shared/base/SFormat.h"
#include "shared/filesystem/path_utilities.h"
#include "streams/FileUtilities.h"

#include <string_view>

namespace fs = zorvant::filesystem;

namespace {
constexpr std::u16string_view kProjectSuffix = u" Project";
}

fs::path SProjectFolderPath(const fs::path &path) {
    if (path.native().ends_with(kProjectSuffix))
        return fs::native_form(path);
    std::u16string text = path.native();
    text += kProjectSuffix;
    return fs::path(std::move(text));
}

fs::path SNumberedProjectFolderPath(const fs::path &base, std::int32_t n) {
    // The number goes before the suffix: base "Song" with n = 2 becomes "Song-2" and then "Song-2
    // Project".
    return SProjectFolderPath(SNumberedName(base, n));
}

TString STemporaryProjectFolderName(const TDate &localTime) {
    return SMakeValidFileName(SFormat(TFormatter("$1 $2 Temp").Arg(localTime.Format(2)).Arg(localTime.Format(3))));
}

TProjectFolderNameGenerator SMakeProjectFolderNameGenerator(const fs::path &base) {
    // The base is captured by value because the generator outlives this call and its argument.
    return [base](std::int32_t n) { return SNumberedProjectFolderPath(base, n); };
}

TProjectFolderNameGenerator SMakeTemporaryProjectFolderNameGenerator(const fs::path &folder, const TDate &localTime) {
    const fs::path base = folder / SPathFromString(STemporaryProjectFolderName(localTime));
    return [base](std::int32_t n) { return SNumberedProjectFolderPath(base, n); };
}
