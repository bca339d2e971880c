#pragma once
// Command-line parsing around boost::program_options: the parse step, and the variant that ends the
// process with the usage text when the command line is malformed. Argument lists are UTF-8; element 0
// is the program's path.

#include "shared/base/TString.h"

#include <boost/program_options.hpp>

#include <string>
#include <vector>

using TArgumentList = std::vector<std::string>;

// Errors of boost::program_options propagate. With allowUnregistered, unknown options (and stray
// words) are dropped; without it both are errors.
boost::program_options::variables_map SParseOptions(const TArgumentList &arguments,
                                                    const boost::program_options::options_description &description,
                                                    bool allowUnregistered);

// Unknown options are dropped; any other parse error writes "Error: <message>\nAvailable options:\n"
// with the description to the trace output and ends the process with exit code 1.
boost::program_options::variables_map
SParseOptionsOrExit(const TArgumentList &arguments, const boost::program_options::options_description &description);

// UTF-16 to UTF-8, and to the "ANSI" code page, which is UTF-8 on Linux. Null gives "".
std::string SWideToUtf8(const char16_t *text);
std::string SWideToAnsi(const char16_t *text);
// One UTF-8 string per argument (SWideToUtf8 for each).
std::vector<std::string> SArgumentsToUtf8(int count, const char16_t *const *arguments);
TString SStringFromWide(const char16_t *text);
