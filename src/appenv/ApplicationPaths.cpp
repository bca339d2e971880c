/*
 * Finds folders by starting from a path, usually the running executable's, and climbing parent by
 * parent until a folder holds the expected marker directories. Failure is the empty path at each
 * stage, so one lookup can feed the next without a test between them.
 */
#include "appenv/ApplicationPaths.h"

#include "appenv/DebugOptions.h"
#include "diagnostics/log_line.h"
#include "platform/proc_info.h"
#include "shared/filesystem/operations.h"

namespace fs = zorvant::filesystem;

namespace {

// The longest module name the Windows query accepted; a longer one counted as cut.
constexpr std::size_t kMaxExecutablePathUnits = 260;

} // namespace

fs::path SJoinedIfSet(const fs::path &base, const fs::path &name) { return base.empty() ? fs::path() : base / name; }

fs::path SExecutablePath() {
    const std::string bytes = zorvant::platform::executable_path();
    if (bytes.empty())
        return {};
    fs::path result = fs::u8path(bytes);
    // A path of exactly 260 native units passes; one of 261 counts as unreadable.
    if (result.native().size() > kMaxExecutablePathUnits)
        return {};
    return result;
}

fs::path SExecutableFolder() { return SExecutablePath().parent_path(); }

fs::path SFindDevelopmentRoot(const fs::path &start) {
    // From /a/b/bin/app the climb tries that path itself, then /a/b/bin, then /a/b, so the nearest
    // match wins.
    for (fs::path candidate = start; candidate.has_parent_path(); candidate = candidate.parent_path()) {
        if (fs::is_directory(candidate / u"build_system_extensions") && fs::is_directory(candidate / u"products"))
            return candidate.lexically_normal();
    }
    return {};
}

fs::path STestFilesFolder() {
    // The option wins over the development tree. Given without text it is an error and yields no
    // folder, instead of falling through to the tree.
    if (const auto *option = SFindCurrentDebugOption("_TestFiles")) {
        if (option->mText.empty()) {
            zorvant::logging::openErrorLine() << "TestEnv: '_TestFiles' option without parameter";
            return {};
        }
        return fs::u8path(option->mText);
    }
    const fs::path root = SFindDevelopmentRoot(SExecutablePath());
    if (root.empty())
        return {};
    return (root / u"products/oxil/test-files").lexically_normal();
}

fs::path SFindResourcesFolder(const fs::path &start) {
    for (fs::path current = start; current.has_parent_path(); current = current.parent_path()) {
        fs::path candidate = current / u"Resources";
        // A "Resources" folder without "Program" beside it is passed over and the climb goes on.
        if (fs::is_directory(candidate) && fs::is_directory(current / u"Program"))
            return candidate;
    }
    return {};
}
