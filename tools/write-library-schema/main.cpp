// write-library-schema PATH: writes the schema description of a new library database at the current
// schema version, the expected schema that upgraded files are held against. Review what it writes
// before it replaces a description in the test files.

#include "library/DbSchemaFiles.h"
#include "library/TFileDatabase.h"
#include "shared/base/TBaseException.h"
#include "shared/filesystem/path.h"

#include <cstdio>
#include <exception>

int main(int argc, char **argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: write-library-schema PATH\n");
        return 1;
    }
    try {
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate));
        database->OpenInMemory();
        NDbSchema::SWriteSchemaFile(*database, zorvant::filesystem::u8path(argv[1]));
        database->Close();
    } catch (const TBaseException &exception) {
        std::fprintf(stderr, "write-library-schema: cannot write '%s': %s\n", argv[1],
                     exception.GetMessageUtf8().c_str());
        return 1;
    } catch (const std::exception &exception) {
        std::fprintf(stderr, "write-library-schema: cannot write '%s': %s\n", argv[1], exception.what());
        return 1;
    }
    return 0;
}
