#pragma once
// AStream: the typed stream through which document objects write and read their values. It sits on
// one byte device and turns each base-type value into bytes (ABinStream) or text (ATextStream) and
// back. This class fixes the interface, holds the device and the few fields the document code shares,
// and dispatches members of a base type by their base-type id.

#include "document/TBasicPoint.h"
#include "document/TBasicRect.h"
#include "document/TClassId.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TArray.h"
#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"
#include "streams/AStreamDevice.h"

#include <algorithm>
#include <cstdint>

class AStream : public TForgetable {
public:
    static constexpr const TText &sErrorStreamSyntax = NTexts::AStream::sErrorStreamSyntax;

    AStream() = default;
    AStream(TPtr<AStreamDevice> device, int swap) : mDevice(std::move(device)), mSwap(swap) {}
    AStream(const AStream &) = delete;
    AStream &operator=(const AStream &) = delete;

    virtual void SetDevice(TPtr<AStreamDevice> device) { mDevice = std::move(device); }

    virtual void ReadRaw(bool *values, int count) = 0;
    virtual void ReadRaw(float *values, int count) = 0;
    virtual void ReadRaw(unsigned int *values, int count) = 0;
    virtual void ReadRaw(int *values, int count) = 0;
    virtual void ReadRaw(unsigned short *values, int count) = 0;
    virtual void ReadRaw(short *values, int count) = 0;
    virtual void ReadRaw(unsigned char *values, int count) = 0;
    virtual void ReadRaw(signed char *values, int count) = 0;
    virtual void Read(TArray<bool> &value) = 0;
    virtual void Read(TArray<float> &value) = 0;
    virtual void Read(TArray<unsigned int> &value) = 0;
    virtual void Read(TArray<int> &value) = 0;
    virtual void Read(TArray<unsigned short> &value) = 0;
    virtual void Read(TArray<short> &value) = 0;
    virtual void Read(TArray<unsigned char> &value) = 0;
    virtual void Read(TArray<signed char> &value) = 0;
    virtual void Read(TClassId &value) = 0;
    virtual void Read(TBasicRect<int> &value) = 0;
    virtual void Read(TBasicPoint<int> &value) = 0;
    virtual void Read(TString &value) = 0;
    virtual void Read(char16_t &value) = 0;
    virtual void Read(double &value) = 0;
    virtual void Read(float &value) = 0;
    // No write twin: writers of unsigned 64-bit values use Write(long long).
    virtual void Read(unsigned long long &value) = 0;
    virtual void Read(long long &value) = 0;
    virtual void Read(int &value) = 0;
    virtual void Read(bool &value) = 0;
    virtual void WriteRaw(const bool *values, int count) = 0;
    virtual void WriteRaw(const float *values, int count) = 0;
    virtual void WriteRaw(const unsigned int *values, int count) = 0;
    virtual void WriteRaw(const int *values, int count) = 0;
    virtual void WriteRaw(const unsigned short *values, int count) = 0;
    virtual void WriteRaw(const short *values, int count) = 0;
    virtual void WriteRaw(const unsigned char *values, int count) = 0;
    virtual void WriteRaw(const signed char *values, int count) = 0;
    virtual void Write(const TArray<bool> &value) = 0;
    virtual void Write(const TArray<float> &value) = 0;
    virtual void Write(const TArray<unsigned int> &value) = 0;
    virtual void Write(const TArray<int> &value) = 0;
    virtual void Write(const TArray<unsigned short> &value) = 0;
    virtual void Write(const TArray<short> &value) = 0;
    virtual void Write(const TArray<unsigned char> &value) = 0;
    virtual void Write(const TArray<signed char> &value) = 0;
    virtual void Write(const TClassId &value) = 0;
    virtual void Write(const TBasicRect<int> &value) = 0;
    virtual void Write(const TString &value) = 0;
    virtual void Write(const TBasicPoint<int> &value) = 0;
    virtual void Write(char16_t value) = 0;
    virtual void Write(double value) = 0;
    virtual void Write(float value) = 0;
    virtual void Write(long long value) = 0;
    virtual void Write(int value) = 0;
    virtual void Write(bool value) = 0;
    // Binary: the device position; text: the line number used in messages.
    virtual long long Position() = 0;

    // One value of the base type named by type's base-type id, at place. An id without a base type
    // raises "The document $1 is corrupt: unknown base type id $2".
    void ReadValue(void *place, const TClassId &type);
    // The same for writing; an id without a base type writes nothing.
    void WriteValue(const void *place, const TClassId &type);

    AStreamDevice *Device() const noexcept { return mDevice.Get(); }
    int GetSwap() const noexcept { return mSwap; }
    void SetSwap(int swap) noexcept { mSwap = swap; }
    int Depth() const noexcept { return mDepth; }
    void RaiseDepth() noexcept { ++mDepth; }
    void LowerDepth() noexcept { --mDepth; }
    int Version() const noexcept { return mVersion; }
    // Set by the reader of a document header before the first class id is read.
    void SetVersion(int version) noexcept { mVersion = version; }
    bool NotifyAfterLoad() const noexcept { return mNotifyAfterLoad; }
    void ReadClassId(TClassId &value) { Read(value); }

    // The bytes that can still come for the values: the device's bytes left, and for a text stream
    // the characters it has taken from the device but not yet read; AStreamDevice::kUnknownSize when
    // the device cannot tell.
    virtual std::int64_t BytesLeft();
    // Whether count stored values of elementBytes bytes each can still come; a value that takes no
    // bytes counts as one. True when the device cannot tell its size.
    bool CanStillHold(std::int64_t count, std::int64_t elementBytes);
    // The document error of a stored count that the rest of the document cannot hold.
    [[noreturn]] void ThrowArrayPastEnd();

protected:
    // The counted arrays of both concrete streams: the count, then the elements when there are any. A
    // stored array without elements (a count of 0 or below) empties the target.
    template <class T> void ReadCountedArray(TArray<T> &array) {
        int count = 0;
        Read(count);
        if (count <= 0)
            return array.Clear();
        ReadArrayElements(array, count, sizeof(T));
    }
    // count elements through ReadRaw, each taking at least elementBytes bytes of the device. A count
    // that the rest of the device cannot hold is a corrupt document before anything is allocated; on
    // a device that cannot tell its size the elements are read in growing steps, so that the memory
    // taken follows the data that came rather than the count. The target takes the elements only
    // once all came.
    template <class T> void ReadArrayElements(TArray<T> &array, int count, std::int64_t elementBytes) {
        CheckArrayCount(count, sizeof(T));
        if (!CanStillHold(count, elementBytes))
            ThrowArrayPastEnd();
        const bool sizeKnown = BytesLeft() >= 0;
        TArray<T> elements;
        std::int32_t done = 0;
        while (done < count) {
            std::int32_t step = count - done;
            if (!sizeKnown)
                step = std::min(step, std::max(done, static_cast<std::int32_t>(kArrayReadStep / sizeof(T))));
            elements.Resize(done + step);
            ReadRaw(elements.WritableData() + done, step);
            done += step;
        }
        array = std::move(elements);
    }
    template <class T> void WriteCountedArray(const TArray<T> &array) {
        const int count = array.Size();
        Write(count);
        if (count > 0)
            WriteRaw(array.Data(), count);
    }
    // A count whose bytes would not fit the 32-bit byte size of an array buffer is a corrupt
    // document, not a size to allocate.
    void CheckArrayCount(int count, std::size_t elementSize);
    // A class name that the readers refuse (a unit other than an ASCII letter or digit, '<' or '>')
    // is a document error, rather than a name written in a form that does not read back.
    void CheckClassNameToWrite(const TClassId &value);

    // The bytes of the first step of an array read from a device of unknown size.
    static constexpr std::int32_t kArrayReadStep = 1 << 16;

    TPtr<AStreamDevice> mDevice;
    int mSwap = 0;
    int mDepth = 0;
    int mVersion = -1;
    bool mNotifyAfterLoad = true;
};
