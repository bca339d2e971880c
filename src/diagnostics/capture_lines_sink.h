#pragma once
// Receivers of finished log lines: the memory log that holds early lines, and the spdlog sink that
// feeds such a receiver.

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string_view>

namespace zorvant::logging {

class ILogLines {
public:
    virtual ~ILogLines() = default;
    // One formatted line, including the end of line the pattern appends.
    virtual void addLine(std::string_view line) = 0;
};

// base_sink with std::mutex serialises the calls per sink, so a receiver sees one line at a time.
class CaptureLinesSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CaptureLinesSink(std::shared_ptr<ILogLines> receiver) : mReceiver(std::move(receiver)) {}

protected:
    void sink_it_(const spdlog::details::log_msg &message) override;
    void flush_() override {}

private:
    std::shared_ptr<ILogLines> mReceiver;
};

} // namespace zorvant::logging
