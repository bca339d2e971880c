#pragma once
// TStreamDeviceSection: a byte range of another device shown as a stream of its own (a chunk of a
// container file read as if it were a file).

#include "streams/AStreamDevice.h"

#include <cstdint>

class TStreamDeviceSection : public AStreamDevice {
public:
    TStreamDeviceSection(TPtr<AStreamDevice> inner, std::int64_t start, std::int64_t length);

    bool IsReadable() override { return mInner->IsReadable(); }
    bool IsWritable() override { return mInner->IsWritable(); }
    std::int64_t GetPosition() override { return mInner->GetPosition() - mStart; }
    // Within 0 to the length; elsewhere sErrorSeek with the inner device's path.
    void SetPosition(std::int64_t position) override;
    bool IsUsable() override { return mInner->IsUsable(); }
    bool IsSeekable() override { return true; }
    std::int64_t GetSize() override { return mLength; }
    // Opens the inner device and stands at the section's start.
    void Open(std::int32_t mode) override;
    void Close() override;
    zorvant::filesystem::path GetPath() override { return mInner->GetPath(); }
    // Through the inner device's Read, so its byte processing applies; never past the section's end.
    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override;
    // A section is read only: writing throws sErrorWrite.
    void RawWrite(const void *bytes, std::int32_t length) override;

private:
    TPtr<AStreamDevice> mInner;
    std::int64_t mStart;
    std::int64_t mLength;
};
