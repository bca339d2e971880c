#include "appenv/CommandLineOptions.h"

#include "diagnostics/trace_output.h"
#include "shared/base/FatalExit.h"
#include "shared/string/utf_conversion.h"

#include <sstream>
#include <string_view>

namespace po = boost::program_options;

po::variables_map SParseOptions(const TArgumentList &arguments, const po::options_description &description,
                                bool allowUnregistered) {
    std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
    po::command_line_parser parser(rest);
    parser.options(description).style(po::command_line_style::default_style);
    // Without a positional description boost quietly drops a stray word; an empty one makes it an
    // error. The lenient parse (logging options picked out of another program's command line) lets
    // such words pass like the options it does not know.
    const po::positional_options_description noPositionals;
    if (allowUnregistered)
        parser.allow_unregistered();
    else
        parser.positional(noPositionals);
    po::variables_map options;
    po::store(parser.run(), options);
    po::notify(options);
    return options;
}

po::variables_map SParseOptionsOrExit(const TArgumentList &arguments, const po::options_description &description) {
    try {
        return SParseOptions(arguments, description, true);
    } catch (const po::error &error) {
        std::ostringstream text;
        text << "Error: " << error.what() << "\nAvailable options:\n" << description;
        STraceLine(text.str().c_str());
        STerminateProcess();
    }
}

std::string SWideToUtf8(const char16_t *text) {
    if (!text)
        return {};
    const std::u16string_view units(text);
    return zorvant::string::utf16_to_utf8(units.data(), units.data() + units.size());
}

std::string SWideToAnsi(const char16_t *text) { return SWideToUtf8(text); }

std::vector<std::string> SArgumentsToUtf8(int count, const char16_t *const *arguments) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
        result.push_back(SWideToUtf8(arguments[i]));
    return result;
}

TString SStringFromWide(const char16_t *text) { return TString(text ? text : u""); }
