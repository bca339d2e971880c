// A small example of the foundation at work: sorts its arguments in the natural order the library
// database uses ("cmp_logical") and shows each name upper-cased with the Unicode case map.
#include "shared/string/case_mapping.h"
#include "shared/string/utf_conversion.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    std::vector<std::string> names(argv + 1, argv + argc);
    std::stable_sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return zorvant::string::compare_logical(a, b) < 0;
    });
    for (const std::string &name : names) {
        std::u32string upper = zorvant::string::utf8_to_utf32(name);
        for (char32_t &c : upper)
            c = zorvant::string::to_upper(c);
        std::cout << name << "  ->  " << zorvant::string::utf32_to_utf8(upper) << '\n';
    }
    return 0;
}
