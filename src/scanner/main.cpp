// The scanner executable. Linux hands the arguments over as UTF-8; the entry point works on the
// UTF-16 form the host's platform passes.

#include "platform/broken_pipe.h"
#include "platform/heap_growth.h"
#include "scanner/ScannerMain.h"
#include "shared/base/StringConversions.h"
#include "shared/string/utf_conversion.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char **argv) {
    // Before anything can write: a host or a shell that stops reading the output must not end the scan.
    zorvant::platform::ignore_broken_pipe_signal();
    zorvant::platform::grow_heap_in_large_steps();
    std::vector<std::u16string> wide;
    wide.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        // The program name is never parsed.
        if (i == 0) {
            wide.push_back(zorvant::string::utf8_to_utf16(argv[0]));
            continue;
        }
        try {
            wide.push_back(SUtf8ToWide(argv[i]));
        } catch (const std::system_error &) {
            // Such an argument has no UTF-16 form: no option, folder, path or name in it could be used
            // as it was given. Logging does not exist yet, so the console gets the line itself.
            std::fprintf(stderr, "error: argument %d of the command line is not valid UTF-8\n", i);
            return 1;
        }
    }
    std::vector<const char16_t *> pointers;
    for (const std::u16string &argument : wide)
        pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    return SScannerMain(argc, pointers.data());
}
