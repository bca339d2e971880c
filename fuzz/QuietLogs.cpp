// Linked into the fuzz targets whose readers log what they refuse: every log line is dropped, as
// thousands of refused inputs a second would otherwise spend the run writing to the terminal.

#include "diagnostics/log_line.h"

namespace {

zorvant::logging::LogLine SilentLine(std::int32_t level, std::string_view) {
    return zorvant::logging::LogLine(nullptr, level);
}

const bool gQuiet = (zorvant::logging::logLineFactory().store(&SilentLine), true);

} // namespace
