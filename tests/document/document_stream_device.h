#pragma once
// Helpers of the document stream tests: a device over a byte vector whose readability and path the
// test chooses, and a scope that gives a registered error text a content with its placeholders.

#include "shared/base/TException.h"
#include "shared/base/TText.h"
#include "streams/AStreamDevice.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace document_testing {

class TByteDevice : public AStreamDevice {
public:
    std::vector<std::uint8_t> mBytes;
    std::int64_t mPosition = 0;
    bool mReadable = true;
    bool mWritable = true;
    bool mUsable = true;
    std::u16string mPath = u"/documents/Song.doc";
    std::int32_t mSeeks = 0;
    // Whether GetSize tells the size, as a file or memory device does; unknown by default.
    bool mKnownSize = false;

    static TPtr<TByteDevice> Make(std::vector<std::uint8_t> bytes = {}) {
        TPtr<TByteDevice> device(new TByteDevice);
        device->mBytes = std::move(bytes);
        return device;
    }
    static TPtr<TByteDevice> MakeText(const std::string &text) {
        return Make(std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    bool IsReadable() override { return mReadable; }
    bool IsWritable() override { return mWritable; }
    std::int64_t GetPosition() override { return mPosition; }
    void SetPosition(std::int64_t position) override {
        ++mSeeks;
        mPosition = position;
    }
    bool IsUsable() override { return mUsable; }
    std::int64_t GetSize() override {
        return mKnownSize ? static_cast<std::int64_t>(mBytes.size()) : AStreamDevice::GetSize();
    }
    void Open(std::int32_t) override {}
    void Close() override { EndWriteBufferBeforeClose(); }
    zorvant::filesystem::path GetPath() override { return zorvant::filesystem::path(mPath); }
    bool RawRead(void *buffer, std::int32_t length, std::int32_t *count) override {
        const std::int64_t left = static_cast<std::int64_t>(mBytes.size()) - mPosition;
        const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(length, left > 0 ? left : 0));
        if (n > 0)
            std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(n));
        mPosition += n;
        if (count != nullptr)
            *count = n;
        else if (n != length)
            throw std::runtime_error("short read");
        return true;
    }
    void RawWrite(const void *bytes, std::int32_t length) override {
        const auto *begin = static_cast<const std::uint8_t *>(bytes);
        if (static_cast<std::size_t>(mPosition) + static_cast<std::size_t>(length) > mBytes.size())
            mBytes.resize(static_cast<std::size_t>(mPosition) + static_cast<std::size_t>(length));
        std::memcpy(mBytes.data() + mPosition, begin, static_cast<std::size_t>(length));
        mPosition += length;
    }

    std::string Text() const { return std::string(mBytes.begin(), mBytes.end()); }
};

// Registered texts are empty until the language texts come; a test that checks a message gives the
// text its placeholders for the time of the scope.
class TTextContentScope {
public:
    TTextContentScope(TText &text, const char *content) : mText(text), mSaved(text.Text()) {
        text.SetText(TString(content));
    }
    ~TTextContentScope() { mText.SetText(mSaved); }

private:
    TText &mText;
    TString mSaved;
};

// The message of the TException the operation throws, "no error" when it throws none.
template <class F> std::string ErrorOf(F &&operation) {
    try {
        operation();
    } catch (const TException &error) {
        return error.GetMessage().ToStdString();
    }
    return "no error";
}

} // namespace document_testing
