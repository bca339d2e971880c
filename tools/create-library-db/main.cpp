// create-library-db PATH: creates an empty library database at the current schema, as the host
// does before the scanner runs. The scanner itself never creates, upgrades or rebuilds the file.

#include "diagnostics/outside_text.h"
#include "library/TFileDatabase.h"
#include "shared/base/TException.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/path.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    // The tool knows no option: "--help" or any other word that starts with '-' gets the usage and
    // creates nothing, rather than a library file of that name (a path that starts with '-' is given
    // as "./-name").
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: create-library-db PATH\n");
        return 1;
    }
    const zorvant::filesystem::path path = zorvant::filesystem::u8path(argv[1]);
    // A line end in the path would start a line of its own on the console.
    const std::string shown = zorvant::logging::escapeOutsideText(argv[1]);
    std::error_code error;
    if (zorvant::filesystem::exists(path, error)) {
        // The creating open rebuilds an unusable file; refuse rather than replace what is there.
        std::fprintf(stderr, "create-library-db: '%s' exists already; not replacing it\n", shown.c_str());
        return 1;
    }
    try {
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
        database->OpenAndMarkOpen(path.native(), {});
        database->Close();
    } catch (const TBaseException &exception) {
        std::fprintf(stderr, "create-library-db: cannot create '%s': %s\n", shown.c_str(),
                     zorvant::logging::escapeOutsideText(exception.GetMessageUtf8()).c_str());
        return 1;
    }
    return 0;
}
