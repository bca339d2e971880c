#pragma once
// LFile: the device over a file on disk. Every read and write of a real file by the framework goes
// through it. Writing (kOpenWrite) is a safe save: the bytes go to a temporary file "ZorvantTmp-NNNN"
// beside the target, and only a successful Close puts it in place of the target, so that a failed or
// abandoned save never costs the user the file that was there.
//
// On this system the temporary file is created exclusively, and the commit hard-links the old file
// to a backup name, renames the temporary file over the target (an atomic replacement that keeps the
// target's mode) and removes the backup link. Flushes are fsync.

#include "shared/base/TText.h"
#include "streams/AFile.h"
#include "streams/TOwnerPtr.h"

#include <cstdint>
#include <cstdio>
#include <string>

class LFile : public AFile {
public:
    static TPtr<LFile> Create();

    LFile();
    ~LFile() override;

    bool IsReadable() override { return mReadable; }
    bool IsWritable() override { return mWritable; }
    // -1 while closed.
    std::int64_t GetPosition() override;
    void SetPosition(std::int64_t position) override;
    bool IsUsable() override { return true; }
    bool IsSeekable() override { return true; }
    // -1 when the system cannot tell (or the device is closed).
    std::int64_t GetSize() override;
    void Open(std::int32_t mode) override;
    void Close() override;
    zorvant::filesystem::path GetPath() override { return mPath; }
    void Flush() override;
    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override;
    void RawWrite(const void *bytes, std::int32_t length) override;

    void SetPath(const zorvant::filesystem::path &path) override;
    void SetPathWithFileType(std::int32_t fileType) override;
    std::int32_t GetFileType() override { return mFileType; }
    bool Exists() override;
    std::int64_t GetModificationTime(bool noThrow, bool flush) override;
    void SetModificationTime(std::int64_t seconds) override;

    std::int64_t GetSizeOnDisk() override;
    void Truncate() override;
    void SetBufferSize(std::int32_t size) override { mBufferSize = size < 0 ? 0 : size; }
    bool TryLock() override;
    void Unlock() override;
    bool CanWrite() override;
    std::int32_t GetFileNo() override;

    // The name of the temporary file of the running safe save; empty otherwise.
    const std::u16string &GetTempName() const { return mTempName; }
    // "ZorvantTmp-" and the number with at least four digits, zero-padded.
    static std::u16string TempFileName(std::int32_t number);

private:
    void Commit();
    void SwitchDirection();
    // Creates the next free temporary name beside the target exclusively and returns its descriptor.
    int CreateTempFile(std::u16string &name);
    // Puts the temporary file in place; false (after the logs) when that failed.
    bool PutInPlace(const zorvant::filesystem::path &target, const zorvant::filesystem::path &temporary);
    void ResetAfterFailedOpen();
    [[noreturn]] void Throw(const TText &text);

    FILE *mFile = nullptr;
    bool mReadable = false;
    bool mWritable = false;
    bool mReadDirection = false;
    bool mNoCommit = false;
    std::int32_t mBufferSize = 4096;
    zorvant::filesystem::path mPath;
    std::u16string mTempName;
    std::int32_t mFileType = 0;
    // A write, flush or truncation failed since Open: a safe save must not commit what it has.
    bool mWriteFailed = false;
};

TPtr<LFile> SNewFile();
TOwnerPtr<LFile> SNewOwnedFile();
// Puts a new file device into the owning reference, releasing the one it held.
void SResetToNewFile(TOwnerPtr<LFile> &file);

// Writes the text's UTF-8 bytes (no byte-order mark, no terminating 0) by a safe save; with the
// text-file flag the path gets ".txt" unless its extension is one of the text type's. When anything
// fails before the commit, the target stays as it was.
void SWriteTextFile(const zorvant::filesystem::path &path, const TString &text, bool textFile);

// The path with the file type's first extension appended when its own extension (lower-cased) is
// none of the type's; type 0 and types without extensions leave it unchanged.
zorvant::filesystem::path SWithFileTypeExtension(const zorvant::filesystem::path &path, std::int32_t fileType);
