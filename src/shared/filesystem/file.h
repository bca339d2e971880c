#pragma once
// The file object through which files of the real and of virtual filesystems are opened, read and
// created. A File shares its implementation between copies; the implementation keeps one stream for
// its whole life and hands it out from open.

#include "shared/filesystem/path.h"

#include <fstream>
#include <ios>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace zorvant::filesystem {

namespace detail {

class IFileImpl {
public:
    virtual ~IFileImpl() = default;
    // Opening an open implementation is a programming error (assertion "!isOpen()").
    virtual std::iostream &open(const path &p, std::ios_base::openmode mode, std::error_code &ec) = 0;
    virtual bool isOpen() const = 0;
    virtual void close(std::error_code &ec) = 0;
};

} // namespace detail

// A file of the real filesystem over a narrow file stream, opened with the caller's mode unchanged.
class RealFileImpl final : public detail::IFileImpl {
public:
    RealFileImpl() = default;
    ~RealFileImpl() override;

    // Failure: io_error (generic), the stream returned with its fail bit set.
    std::iostream &open(const path &p, std::ios_base::openmode mode, std::error_code &ec) override;
    bool isOpen() const override { return mOpen; }
    // Not open: bad_file_descriptor (generic); a failing close: io_error (generic).
    void close(std::error_code &ec) override;

private:
    bool mOpen = false;
    std::fstream mStream;
};

class File {
public:
    // A path of a registered virtual root gets that filesystem's implementation; a path of an
    // unregistered one gets none (logged) and every operation then reports no_such_device.
    explicit File(filesystem::path p);

    const filesystem::path &path() const { return mPath; }
    std::iostream &open(std::ios_base::openmode mode, std::error_code &ec);
    bool isOpen() const;
    void close(std::error_code &ec);

    // The whole file read for input in text mode; the error code reports the open or the close
    // failure, and out is left alone when the open failed.
    void read_all(std::string &out, std::error_code &ec) const;
    // Throws filesystem_error "Failed opening/closing file" with the path and the code.
    void read_all(std::string &out) const;

private:
    std::shared_ptr<detail::IFileImpl> mImpl;
    filesystem::path mPath;
};

namespace detail {
// Opens the file for output (creating a missing one, emptying an existing one) and closes it again.
void create_file_by_open(File file, std::error_code &ec);
} // namespace detail

// The content of the file; throws filesystem_error "Failed opening/closing file".
std::string read_file(const path &p);

} // namespace zorvant::filesystem
