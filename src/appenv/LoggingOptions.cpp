/*
 * Defines the two logging options and carries their parsed values into logging start-up. Arguments
 * are parsed against this group first, then both values are read as text and handed on with the
 * log file and the full version text.
 */
#include "appenv/LoggingOptions.h"

#include "appenv/TApplicationInfo.h"
#include "diagnostics/log_startup.h"

namespace po = boost::program_options;

namespace zorvant::logging {

po::options_description loggingOptions() {
    po::options_description options("Logging options", 80, 40);
    options.add_options()("log.level", po::value<std::string>(),
                          "Sets the log-level.  Possible values are: debug, info, warn, error, off")(
        "log.categories", po::value<std::string>(), "Configuration of additional logging categories");
    return options;
}

namespace {

std::string textOption(const po::variables_map &options, const char *name) {
    const auto found = options.find(name);
    // An absent option and an entry without a value both give "", since as() throws on an empty
    // value.
    if (found == options.end() || found->second.empty())
        return {};
    return found->second.as<std::string>();
}

} // namespace

std::string readLogLevel(const po::variables_map &options) { return textOption(options, "log.level"); }
std::string readLogCategories(const po::variables_map &options) { return textOption(options, "log.categories"); }

} // namespace zorvant::logging

// The LoggingCommandLine argument selects a different overload, so this call does not recurse.
void SStartLogging(const po::variables_map &options, const std::filesystem::path &logFile) {
    SStartLogging(zorvant::logging::LoggingCommandLine{zorvant::logging::readLogLevel(options),
                                                       zorvant::logging::readLogCategories(options)},
                  logFile, SFullVersionText());
}

void SStartLoggingFromCommandLine(const TArgumentList &arguments, const std::filesystem::path &logFile) {
    SStartLogging(SParseOptionsOrExit(arguments, zorvant::logging::loggingOptions()), logFile);
}
