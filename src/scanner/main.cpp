// The scanner executable. Linux hands the arguments over as UTF-8; the entry point works on the
// UTF-16 form the host's platform passes.

#include "scanner/ScannerMain.h"
#include "shared/base/StringConversions.h"

#include <string>
#include <vector>

int main(int argc, char **argv) {
    std::vector<std::u16string> wide;
    wide.reserve(argc);
    for (int i = 0; i < argc; ++i)
        wide.push_back(SUtf8ToWide(argv[i]));
    std::vector<const char16_t *> pointers;
    for (const std::u16string &argument : wide)
        pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    return SScannerMain(argc, pointers.data());
}
