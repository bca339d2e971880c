#include "shared/filesystem/file.h"

#include "shared/filesystem/filesystem_error.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "shared/string/assert.h"

#include <iterator>
#include <sstream>

namespace zorvant::filesystem {

namespace {

std::iostream &noStream() {
    // A stream without a buffer is bad from the start; it stands in for the missing implementation
    // of a file on an unregistered virtual root, so that callers get a failed stream, not a crash.
    thread_local std::iostream stream(nullptr);
    return stream;
}

// Closes an open implementation when it goes out of scope, also when an exception passes.
class CloseGuard {
public:
    CloseGuard(detail::IFileImpl &impl, std::error_code &ec) : mImpl(impl), mEc(ec) {}
    ~CloseGuard() {
        if (mImpl.isOpen()) {
            mImpl.close(mEc);
        }
    }
    CloseGuard(const CloseGuard &) = delete;
    CloseGuard &operator=(const CloseGuard &) = delete;

private:
    detail::IFileImpl &mImpl;
    std::error_code &mEc;
};

// Files written by the system end their lines with CR LF. Reading them in text mode gave LF on the
// platform the file format comes from, and callers split lines on LF alone; the stream here does
// no translation, so the whole-file read does it.
void dropCarriageReturnsBeforeLineFeeds(std::string &text) {
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        text[kept++] = text[i];
    }
    text.resize(kept);
}

} // namespace

RealFileImpl::~RealFileImpl() {
    if (mOpen) {
        mStream.close();
    }
}

std::iostream &RealFileImpl::open(const filesystem::path &p, std::ios_base::openmode mode, std::error_code &ec) {
    ZRV_ASSERT(!isOpen());
    std::string native;
    try {
        native = p.u8string();
    } catch (const std::exception &) {
        mStream.setstate(std::ios_base::failbit);
        ec = std::make_error_code(std::errc::illegal_byte_sequence);
        return mStream;
    }
    if (!mStream.rdbuf()->open(native, mode)) {
        mStream.setstate(std::ios_base::failbit);
    } else {
        mStream.clear();
    }
    if (mStream.fail() || mStream.bad()) {
        ec = std::make_error_code(std::errc::io_error);
        return mStream;
    }
    mOpen = true;
    ec.clear();
    return mStream;
}

void RealFileImpl::close(std::error_code &ec) {
    if (!mOpen) {
        ec = std::make_error_code(std::errc::bad_file_descriptor);
        return;
    }
    mStream.clear();
    if (!mStream.rdbuf()->close()) {
        mStream.setstate(std::ios_base::failbit);
    }
    if (mStream.fail() || mStream.bad()) {
        ec = std::make_error_code(std::errc::io_error);
    } else {
        ec.clear();
    }
    mOpen = false;
}

File::File(filesystem::path p) : mPath(std::move(p)) {
    if (auto impl = detail::vfs_open_file(mPath)) {
        mImpl = std::move(*impl);
    } else {
        mImpl = std::make_shared<RealFileImpl>();
    }
}

std::iostream &File::open(std::ios_base::openmode mode, std::error_code &ec) {
    if (!mImpl) {
        ec = detail::unhandled_vfs_error();
        return noStream();
    }
    return mImpl->open(mPath, mode, ec);
}

bool File::isOpen() const { return mImpl && mImpl->isOpen(); }

void File::close(std::error_code &ec) {
    if (!mImpl) {
        ec = std::make_error_code(std::errc::bad_file_descriptor);
        return;
    }
    mImpl->close(ec);
}

void File::read_all(std::string &out, std::error_code &ec) const {
    File file = *this;
    if (!file.mImpl) {
        ec = detail::unhandled_vfs_error();
        return;
    }
    CloseGuard guard(*file.mImpl, ec);
    std::iostream &stream = file.mImpl->open(file.mPath, std::ios_base::in, ec);
    if (!ec) {
        std::ostringstream buffer;
        buffer << stream.rdbuf();
        out = std::move(buffer).str();
        if (dynamic_cast<RealFileImpl *>(file.mImpl.get())) {
            dropCarriageReturnsBeforeLineFeeds(out);
        }
    }
}

void File::read_all(std::string &out) const {
    std::error_code ec;
    read_all(out, ec);
    if (ec) {
        throw filesystem_error("Failed opening/closing file", mPath, ec);
    }
}

namespace detail {

void create_file_by_open(File file, std::error_code &ec) {
    // Closed also when an exception passes, so no handle outlives the call.
    struct Closer {
        File &file;
        std::error_code &ec;
        ~Closer() {
            if (file.isOpen()) {
                file.close(ec);
            }
        }
    } closer{file, ec};
    file.open(std::ios_base::out, ec);
}

} // namespace detail

std::string read_file(const path &p) {
    std::string content;
    File(p).read_all(content);
    return content;
}

} // namespace zorvant::filesystem
