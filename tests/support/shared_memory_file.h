#pragma once
// Test helper: a file on /dev/shm, removed at the end, for moves and copies that cross devices.
// It is not made (available() is false) when /dev/shm is missing or shares the device of the given
// folder, so that no copy from it would cross devices.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvant::testing {

class SharedMemoryFile {
public:
    SharedMemoryFile(const std::string &otherDeviceFolder, const std::string &content) {
        struct stat shm {};
        struct stat other {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(otherDeviceFolder.c_str(), &other) != 0 ||
            shm.st_dev == other.st_dev) {
            return;
        }
        std::string pattern = "/dev/shm/zrv-test-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            return;
        }
        const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::close(fd);
        mPath = pattern;
        EXPECT_TRUE(written);
    }
    ~SharedMemoryFile() {
        if (!mPath.empty()) {
            ::unlink(mPath.c_str());
        }
    }
    SharedMemoryFile(const SharedMemoryFile &) = delete;
    SharedMemoryFile &operator=(const SharedMemoryFile &) = delete;

    bool available() const { return !mPath.empty(); }
    const std::string &utf8() const { return mPath; }

private:
    std::string mPath;
};

} // namespace zorvant::testing
