#pragma once
// LZipFile: a device that reads or writes a gzip-compressed file through zlib's gzip-file functions,
// on top of an inner file device that holds the compressed bytes and supplies the path, the
// descriptor and the file operations. Writing goes through the inner device's safe save: the
// compressed file is put in place only when Close succeeds completely.

#include "streams/AFile.h"

#include <zlib.h>

#include <cstdint>

class AZipFile : public AAbstractFileDevice {};

class LZipFile : public AZipFile {
public:
    explicit LZipFile(TPtr<AFile> inner);
    ~LZipFile() override;

    bool IsReadable() override { return mInner->IsReadable(); }
    bool IsWritable() override { return mInner->IsWritable(); }
    // The uncompressed position; -1 without a stream.
    std::int64_t GetPosition() override;
    void SetPosition(std::int64_t position) override;
    bool IsUsable() override { return IsReadable(); }
    bool IsSeekable() override { return true; }
    // The compressed size; 0 when not readable.
    std::int64_t GetSize() override { return IsReadable() ? mInner->GetSize() : 0; }
    // What inflates from the compressed bytes is not bounded by their number.
    std::int64_t GetBytesLeft() override { return kUnknownSize; }
    // Modes 0 and 1 open a gzip stream on the inner device; mode 2 opens the inner device alone.
    void Open(std::int32_t mode) override;
    void Close() override;
    zorvant::filesystem::path GetPath() override { return mInner->GetPath(); }
    void Flush() override { mInner->Flush(); }
    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override;
    void RawWrite(const void *bytes, std::int32_t length) override;

    void SetPath(const zorvant::filesystem::path &path) override { mInner->SetPath(path); }
    void SetPathWithFileType(std::int32_t fileType) override { mInner->SetPathWithFileType(fileType); }
    std::int32_t GetFileType() override { return mInner->GetFileType(); }
    bool Exists() override { return mInner->Exists(); }
    std::int64_t GetModificationTime(bool noThrow, bool flush) override {
        return mInner->GetModificationTime(noThrow, flush);
    }
    void SetModificationTime(std::int64_t seconds) override { mInner->SetModificationTime(seconds); }

    std::int64_t HookedOperation1(std::int64_t a, std::int64_t b, std::int32_t c) {
        return mInner->HookedOperation1(a, b, c);
    }
    std::int64_t HookedOperation2(std::int64_t a, std::int64_t b, std::int32_t c,
                                  const std::array<std::uint8_t, 16> &d) {
        return mInner->HookedOperation2(a, b, c, d);
    }

private:
    gzFile mStream = nullptr;
    bool mWriting = false;
    TPtr<AFile> mInner;
};
