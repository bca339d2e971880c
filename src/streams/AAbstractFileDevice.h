#pragma once
// AAbstractFileDevice: a stream device over a named file (the file device LFile, and the gzip file
// device that forwards to the file device it wraps).

#include "streams/AStreamDevice.h"

#include <cstdint>

class AAbstractFileDevice : public AStreamDevice {
public:
    bool IsSeekable() override { return true; }

    virtual void SetPath(const zorvant::filesystem::path &path) = 0;
    // Records the file type and gives the path the type's extension when it lacks one of them.
    virtual void SetPathWithFileType(std::int32_t fileType) = 0;
    virtual std::int32_t GetFileType() = 0;
    // The file is there and is no folder.
    virtual bool Exists() = 0;
    // Seconds since 1970-01-01 UTC; 0 when noThrow is asked and the time cannot be read.
    virtual std::int64_t GetModificationTime(bool noThrow, bool flush) = 0;
    // Seconds since 1970-01-01 UTC, 64-bit so that times after 2038 survive.
    virtual void SetModificationTime(std::int64_t seconds) = 0;

    // The path as a TString: the first argument of every file-device error.
    TString PathAsString() { return PathText(); }
};
