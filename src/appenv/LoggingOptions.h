#pragma once
// The program-options side of logging start-up: the "Logging options" group with "log.level" and
// "log.categories", and the forms of SStartLogging that take a parsed command line and name the current
// application in the start banner.

#include "appenv/CommandLineOptions.h"

#include <boost/program_options.hpp>

#include <filesystem>
#include <string>

namespace zorvant::logging {

boost::program_options::options_description loggingOptions();
// The option's value when it was given, else "".
std::string readLogLevel(const boost::program_options::variables_map &options);
std::string readLogCategories(const boost::program_options::variables_map &options);

} // namespace zorvant::logging

// Configures logging from the options, the environment and the debug options, writes the banner
// "Started: " + the current application's full title and replays the lines logged so far.
void SStartLogging(const boost::program_options::variables_map &options, const std::filesystem::path &logFile);
// Parses the logging options (a malformed command line ends the process), then SStartLogging.
void SStartLoggingFromCommandLine(const TArgumentList &arguments, const std::filesystem::path &logFile);
