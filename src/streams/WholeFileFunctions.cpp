/*
 * Loads devices and files into memory as bytes, text or lines, and passes a string's UTF-8 bytes
 * to a device. The path-based readers open a file of their own and close it after the read, while
 * the device-based ones leave opening, positioning and closing to the caller. Text goes through
 * one decoding step, so the string and line readers treat a byte-order mark alike.
 */
#include "streams/WholeFileFunctions.h"

#include "shared/base/AFileTypes.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "streams/LFile.h"

#include <limits>

namespace {

constexpr std::int32_t kPieceSize = 1024;
constexpr std::int64_t kLargestWholeRead = std::numeric_limits<std::int32_t>::max();

// Narrows the 64-bit size to the int32 the arrays and reads use, so the limit is checked before
// the cast. A negative size counts as empty.
std::int32_t CheckedSize(AStreamDevice &device) {
    const std::int64_t size = device.GetSize();
    if (size > kLargestWholeRead)
        throw TException(NTexts::AFile::sErrorFileTooLarge, device.PathText());
    return size > 0 ? static_cast<std::int32_t>(size) : 0;
}

TString DecodeText(const TArray<std::uint8_t> &bytes) {
    const auto *data = reinterpret_cast<const char *>(bytes.Data());
    std::int32_t size = bytes.Size();
    // The mark EF BB BF takes 3 bytes; a file holding nothing else then has size 0 and gives an
    // empty string.
    if (SHasUtf8Bom(data, size)) {
        data += 3;
        size -= 3;
    }
    return size > 0 ? TString::FromUtf8(data, size) : TString();
}

TString ReadText(LFile &file) {
    file.Open(AStreamDevice::kOpenRead);
    TArray<std::uint8_t> bytes(CheckedSize(file));
    if (!bytes.IsEmpty())
        file.Read(bytes.WritableData(), bytes.Size());
    file.Close();
    return DecodeText(bytes);
}

} // namespace

void SReadAllInto(TArray<std::uint8_t> &buffer, AStreamDevice &device) {
    buffer.Clear();
    if (device.IsSeekable()) {
        const std::int32_t size = CheckedSize(device);
        if (size > 0) {
            buffer.Resize(size);
            device.Read(buffer.WritableData(), size);
        }
        return;
    }
    std::int64_t total = 0;
    for (;;) {
        // Tested before growing, so the cast below cannot overflow. The total is a multiple of
        // 1024 here, and the throw comes when it reaches 2,147,482,624, because one more piece
        // would make 2,147,483,648.
        if (total + kPieceSize > kLargestWholeRead)
            throw TException(NTexts::AFile::sErrorFileTooLarge, device.PathText());
        buffer.Resize(static_cast<std::int32_t>(total + kPieceSize));
        std::int32_t count = 0;
        const bool ok = device.Read(buffer.WritableData() + total, kPieceSize, &count);
        if (count > 0)
            total += count;
        // Content of exactly 2048 bytes takes three reads, the last giving 0. The bytes of a
        // failed read are kept as far as they were counted.
        if (!ok || count != kPieceSize)
            break;
    }
    // Cuts off the unfilled part of the last piece.
    buffer.Resize(static_cast<std::int32_t>(total));
}

TArray<std::uint8_t> SReadAll(AStreamDevice &device) {
    TArray<std::uint8_t> buffer;
    SReadAllInto(buffer, device);
    return buffer;
}

TArray<std::uint8_t> SReadFile(const zorvant::filesystem::path &path) {
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(path);
    file->Open(AStreamDevice::kOpenRead);
    TArray<std::uint8_t> bytes = SReadAll(*file);
    file->Close();
    return bytes;
}

TString SReadTextFile(const zorvant::filesystem::path &path) {
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(path);
    return ReadText(*file);
}

std::vector<TString> SReadTextFileLines(const zorvant::filesystem::path &path, bool) {
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(path);
    file->SetPathWithFileType(AFileTypes::kTextFileType);
    const TString text = ReadText(*file);
    std::vector<TString> lines;
    const std::u16string_view units = text.View();
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t end = start;
        while (end < units.size() && units[end] != u'\n' && units[end] != u'\r' && units[end] != u'\u2028' &&
               units[end] != u'\u2029')
            ++end;
        lines.emplace_back(units.substr(start, end - start));
        // CR LF is stepped over as one terminator. "a\r\n\nb" gives "a", "" and "b": the first
        // line ends at 1, the next start is 3, and the LF there ends an empty line.
        if (end < units.size() && units[end] == u'\r' && end + 1 < units.size() && units[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void SWriteStringAsUtf8(const TString &text, AStreamDevice &device) {
    if (text.IsEmpty())
        return;
    const TNarrowString bytes = text.ToUtf8();
    device.Write(bytes.Data(), bytes.Length());
}

void SWriteStringAsUtf8(AStreamDevice &device, const TString &text) { SWriteStringAsUtf8(text, device); }

void SWriteTextFileAsText(const TString &text, const zorvant::filesystem::path &path) {
    SWriteTextFile(path, text, true);
}
