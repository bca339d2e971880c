#include "streams/LZipFile.h"

#include "platform/file_access.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"

LZipFile::LZipFile(TPtr<AFile> inner) : mInner(std::move(inner)) {}

LZipFile::~LZipFile() {
    if (mStream != nullptr) {
        // Released without Close: the stream is let go, but the inner device is not closed, so
        // a safe save in progress is not committed with a gzip member that may be incomplete.
        gzclose(mStream);
        mStream = nullptr;
    }
    if (mInner) {
        mInner->Unlink();
        mInner = nullptr;
    }
}

void LZipFile::Open(std::int32_t mode) {
    mInner->Open(mode);
    if (mode != kOpenRead && mode != kOpenWrite)
        return;
    // zlib closes the descriptor it is given; the inner device keeps its own.
    const int fd = zorvant::platform::duplicate_descriptor(mInner->GetFileNo());
    if (fd >= 0) {
        mStream = gzdopen(fd, mode == kOpenRead ? "rb" : "wb");
        if (mStream == nullptr)
            zorvant::platform::close_descriptor(fd);
    }
    if (mStream == nullptr)
        throw TException(NTexts::AFile::sErrorCantOpen, PathAsString());
    mWriting = mode == kOpenWrite;
}

void LZipFile::Close() {
    EndWriteBufferBeforeClose();
    if (mStream == nullptr)
        return;
    const int result = gzclose(mStream);
    mStream = nullptr;
    // The last deflate output and the gzip trailer are written by gzclose: when that fails, the
    // compressed file is incomplete and must not replace the target. The inner device stays open
    // until it is released, which discards its temporary file without a commit.
    if (mWriting && result != Z_OK)
        throw TException(NTexts::AFile::sErrorWrite, PathAsString());
    mInner->Close();
}

std::int64_t LZipFile::GetPosition() { return mStream != nullptr ? static_cast<std::int64_t>(gztell(mStream)) : -1; }

void LZipFile::SetPosition(std::int64_t position) {
    if (mStream == nullptr || gzseek(mStream, static_cast<z_off_t>(position), SEEK_SET) < 0)
        throw TException(NTexts::AFile::sErrorSeek, PathAsString());
}

bool LZipFile::RawRead(void *buffer, std::int32_t length, std::int32_t *count) {
    if (mStream == nullptr) {
        if (count == nullptr)
            throw TException(NTexts::AFile::sErrorRead, PathAsString());
        *count = 0;
        return false;
    }
    const int got = length > 0 ? gzread(mStream, buffer, static_cast<unsigned>(length)) : 0;
    if (count != nullptr) {
        *count = got;
        int error = Z_OK;
        gzerror(mStream, &error);
        return error == Z_OK || error == Z_STREAM_END;
    }
    if (got != (length > 0 ? length : 0))
        throw TException(NTexts::AFile::sErrorRead, PathAsString());
    return true;
}

void LZipFile::RawWrite(const void *bytes, std::int32_t length) {
    if (length == 0)
        return;
    if (mStream == nullptr || length < 0 || gzwrite(mStream, bytes, static_cast<unsigned>(length)) != length)
        throw TException(NTexts::AFile::sErrorWrite, PathAsString());
}
