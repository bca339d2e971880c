#pragma once
// Helpers shared by the filesystem tests: a temporary folder per test and a capture of the lines
// the layer logs.

#include "diagnostics/log_line.h"
#include "shared/filesystem/path.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <boost/filesystem/operations.hpp>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zorvant::filesystem::testing {

using TempFolder = zorvant::testing::TempFolder;

using LogCapture = zorvant::testing::LogCapture;

} // namespace zorvant::filesystem::testing
