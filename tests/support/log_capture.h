/*
 * Sends log lines through a static factory into one spdlog logger, whose sink appends to a string
 * stream; the readers take a copy of that text and search or split it. Stream, mutex and logger
 * are function-local statics shared by all captures, so a new capture starts by emptying what an
 * earlier one left. Captures that overlap must end in reverse order, since each puts back the
 * factory it found.
 */
#pragma once
// Test helper shared by the layers' tests: replaces the process's log-line factory while it lives
// and keeps every line as "<category>|<level>|<text>" on a line of its own. Lines may come from
// any thread.

#include "diagnostics/log_line.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zorvant::testing {

class LogCapture {
public:
    LogCapture() {
        clear();
        // Installed after the clearing, so that no line made through this factory is wiped.
        mPrevious = logging::logLineFactory().exchange(&LogCapture::factory);
    }
    ~LogCapture() { logging::logLineFactory().exchange(mPrevious); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::string lines() const {
        std::lock_guard lock(mutex());
        return text().str();
    }
    std::vector<std::string> lineList() const {
        std::vector<std::string> result;
        std::istringstream stream(lines());
        for (std::string line; std::getline(stream, line);)
            result.push_back(line);
        return result;
    }
    // How many lines contain the text.
    int count(const std::string &part) const {
        int found = 0;
        for (const std::string &line : lineList())
            found += line.find(part) != std::string::npos ? 1 : 0;
        return found;
    }
    // Searches the whole text, so unlike in count() the part may span a line end.
    bool contains(const std::string &part) const { return lines().find(part) != std::string::npos; }
    void clear() {
        std::lock_guard lock(mutex());
        text().str("");
    }

private:
    static std::mutex &mutex() {
        static std::mutex made;
        return made;
    }
    static std::ostringstream &text() {
        static std::ostringstream stream;
        return stream;
    }
    static std::shared_ptr<spdlog::logger> logger() {
        static const auto made = [] {
            // The sink keeps a reference to the stream; calling text() here constructs the stream
            // first, so it is destroyed after the logger.
            auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(text());
            auto result = std::make_shared<spdlog::logger>("test-log-capture", sink);
            result->set_pattern("%v");
            // The lowest level, so the logger itself drops no line.
            result->set_level(spdlog::level::trace);
            return result;
        }();
        return made;
    }
    static logging::LogLine factory(int32_t level, std::string_view category) {
        logging::LogLine line(logger(), level);
        // The level stays a number: category "db" at level 2 starts the line with "db|2|".
        line.append(std::string(category) + "|" + std::to_string(level) + "|");
        return line;
    }

    logging::LogLineFactory mPrevious = nullptr;
};

} // namespace zorvant::testing
