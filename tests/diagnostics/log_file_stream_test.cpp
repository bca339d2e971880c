#include "diagnostics/log_config.h"
#include "platform/descriptors_naming.h"
#include "platform/own_streams.h"

#include "log_test_support.h"

#include <gtest/gtest.h>

using namespace zorvant::logging;

// A log file's stream is one of the program's own, so that a copy of the process that plug-in code
// forks empties it instead of writing it into whatever file took its descriptor's number.
TEST(LogFileStream, IsOneOfTheProgramsOwnStreams) {
    const std::string file = (logtest::freshFolder("logs") / "own-stream.txt").string();
    ASSERT_NE(openFileSink(LogConfig(LogSettings{{kFile, file}})), nullptr);
    int descriptors[4];
    const int found = zorvant::platform::descriptors_naming(file.c_str(), descriptors, 4);
    ASSERT_EQ(found, 1);
    EXPECT_TRUE(zorvant::platform::own_stream_writes_to(descriptors[0]));
}
