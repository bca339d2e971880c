#pragma once
// The scanner's command line: its two options descriptions, what the scans take from the parsed
// options, the usage text and the two steps of the entry point that depend on them (the run
// context and the database).

#include "scanner/IRunContext.h"
#include "scanner/TPluginFolder.h"
#include "scanner/watchdog.h"
#include "shared/filesystem/path.h"

#include <boost/program_options.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TScannerOptionDescriptions {
    // "VudivaVadezaz options": the scanner's own options.
    boost::program_options::options_description mOwn;
    // "Valid options": the group above and an empty group without a caption.
    boost::program_options::options_description mValid;

    TScannerOptionDescriptions();
};

// True when "reset" is exactly "all" or exactly the format name; byte-exact and case-sensitive.
bool SResetRequested(const boost::program_options::variables_map &options, const std::string &formatName);
// The folder items of "vst3" or "vst2": pieces at every ',' (empty ones kept), each split at its
// first '=' into domain id and folder; nothing is trimmed, filtered or de-duplicated.
std::vector<TPluginFolder> SPluginPaths(const boost::program_options::variables_map &options,
                                        const std::string &optionName);
// The arguments with each "--db=" as "--db" and an empty value: the option library refuses an empty
// value after '=' with its own error, where an empty database path gets the scanner's message.
std::vector<std::string> SWithEmptyDatabaseValues(std::vector<std::string> arguments);
// The "db" value as a path; empty when "db" is absent.
zorvant::filesystem::path SDatabasePath(const boost::program_options::variables_map &options);
// The usage text as one info line on "cout".
void SPrintUsage(const boost::program_options::options_description &description);
// The watchdog's times of the run context: the designed ones, except that the end-to-end tests may
// shorten the wait for a host that never binds through ZRV_TEST_LAUNCH_TIMEOUT_MS (a positive count of
// milliseconds below the designed wait; anything else is ignored). Hosts never set it.
zorvant::process_control::Watchdog::Timeouts SRunContextTimeouts();
// Why "cid" can never name the host's socket ("ipc://" and the id): it is empty, its folder does not
// exist (or is a regular file), or it is a regular file or a folder. Nothing when it may: a socket, or a path that does
// not exist yet in a folder that does (the host may still be starting), or one whose state cannot be read.
std::optional<std::string> SUnusableChannelIdReason(const std::string &channelId);
// TRunContext for "cid" with SRunContextTimeouts, started once; TNullRunContext without it.
std::unique_ptr<IRunContext> SCreateRunContext(const boost::program_options::variables_map &options);
// Opens the library database through the library front end, never creating it; a TException is
// logged on "cerr" as "Error opening Database: " + its message and gives false.
bool SOpenDatabase(const zorvant::filesystem::path &databasePath);
