#pragma once
// Helpers of the stream tests: a temporary folder per test, a capture of the lines the layer logs,
// a device that records what reaches it, and small file helpers.

#include "diagnostics/log_line.h"
#include "shared/filesystem/path.h"
#include "streams/AStreamDevice.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace streams_testing {

using TempFolder = zorvant::testing::TempFolder;

using LogCapture = zorvant::testing::LogCapture;

// A device that keeps every byte written to it and the length of every RawWrite, and reads back
// what was written; it is not seekable unless asked to be.
class TRecordingDevice : public AStreamDevice {
public:
    std::string mBytes;
    std::vector<std::int32_t> mWrites;
    std::int64_t mReadPosition = 0;
    bool mSeekable = false;
    bool mOpen = false;
    // RawWrite throws once the recorded bytes would exceed this.
    std::size_t mCapacity = std::string::npos;

    bool IsReadable() override { return mOpen; }
    bool IsWritable() override { return mOpen; }
    std::int64_t GetPosition() override { return mReadPosition; }
    void SetPosition(std::int64_t position) override { mReadPosition = position; }
    bool IsUsable() override { return true; }
    bool IsSeekable() override { return mSeekable; }
    std::int64_t GetSize() override {
        return mSeekable ? static_cast<std::int64_t>(mBytes.size()) : AStreamDevice::GetSize();
    }
    void Open(std::int32_t) override { mOpen = true; }
    void Close() override {
        EndWriteBufferBeforeClose();
        mOpen = false;
    }
    zorvant::filesystem::path GetPath() override { return zorvant::filesystem::path(u"/recorded"); }
    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override {
        const std::int64_t left = static_cast<std::int64_t>(mBytes.size()) - mReadPosition;
        const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(length, left > 0 ? left : 0));
        std::memcpy(buffer, mBytes.data() + mReadPosition, static_cast<std::size_t>(n));
        mReadPosition += n;
        if (count != nullptr)
            *count = n;
        else if (n != length)
            throw std::runtime_error("short read");
        return true;
    }
    void RawWrite(const void *bytes, std::int32_t length) override {
        if (mBytes.size() + static_cast<std::size_t>(length) > mCapacity)
            throw std::runtime_error("device full");
        mWrites.push_back(length);
        mBytes.append(static_cast<const char *>(bytes), static_cast<std::size_t>(length));
    }
};

// Runs a shell command and returns its exit status.
inline int Shell(const std::string &command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Text-like, so that it compresses but not to nothing.
        byte = static_cast<char>('a' + (state >> 16) % 7);
    }
    return bytes;
}

} // namespace streams_testing
