#include "streams/WholeFileFunctions.h"

#include "shared/base/TException.h"
#include "stream_test_support.h"
#include "streams/LRawMemory.h"

#include <gtest/gtest.h>

using streams_testing::Pattern;
using streams_testing::TempFolder;
using streams_testing::TRecordingDevice;

namespace {

std::vector<std::string> Utf8Lines(const std::vector<TString> &lines) {
    std::vector<std::string> result;
    for (const TString &line : lines)
        result.push_back(line.ToStdString());
    return result;
}

} // namespace

TEST(WholeFileFunctions, TextFileLines) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"", {}},
        {"\xEF\xBB\xBFone", {"one"}},
        {"x\xE2\x80\xA8y\xE2\x80\xA9z", {"x", "y", "z"}},
    };
    TempFolder temp;
    for (const Case &c : cases) {
        temp.write("lines.txt", c.content);
        EXPECT_EQ(Utf8Lines(SReadTextFileLines(temp / "lines.txt")), c.lines) << c.content;
    }
    // The text type's extension is added to a path without it.
    temp.write("keywords.txt", "k");
    EXPECT_EQ(Utf8Lines(SReadTextFileLines(temp / "keywords")), std::vector<std::string>{"k"});
}

TEST(WholeFileFunctions, TextFileAndByteOrderMark) {
    struct Case {
        std::string content;
        std::u16string text;
    } cases[] = {
        {"\xEF\xBB\xBF", u""},
        {"", u""},
        {"caf\xC3\xA9", u"caf\u00e9"},
    };
    TempFolder temp;
    for (const Case &c : cases) {
        temp.write("t", c.content);
        EXPECT_EQ(std::u16string(SReadTextFile(temp / "t").View()), c.text) << c.content;
    }
    // No complete mark: the bytes stay and are decoded, the A among them.
    temp.write("t", "\xEF\xBB\x41");
    const TString partial = SReadTextFile(temp / "t");
    EXPECT_EQ(partial.At(0), u'\uFFFD');
    EXPECT_TRUE(partial.EndsWith(u"A"));
    try {
        SReadTextFile(temp / "missing");
        FAIL() << "no exception";
    } catch (const TException &exception) {
        EXPECT_EQ(exception.GetKey(), TString("sErrorCantOpen"));
    }
}

TEST(WholeFileFunctions, ReadAllOfSeekableAndPiecewiseDevices) {
    const std::string bytes = Pattern(3000);
    TPtr<LRawMemory> memory = LRawMemory::Create();
    memory->SetBuffer(const_cast<char *>(bytes.data()), bytes.size());
    memory->Open(AStreamDevice::kOpenRead);
    TArray<std::uint8_t> all = SReadAll(*memory);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(all.Data()), all.Size()), bytes);

    TPtr<TRecordingDevice> stream(new TRecordingDevice());
    stream->mBytes = Pattern(2500);
    TArray<std::uint8_t> pieces;
    SReadAllInto(pieces, *stream);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pieces.Data()), pieces.Size()), stream->mBytes);

    TempFolder temp;
    temp.write("f", bytes);
    const TArray<std::uint8_t> file = SReadFile(temp / "f");
    EXPECT_EQ(file.Size(), 3000);
    temp.write("empty", "");
    EXPECT_TRUE(SReadFile(temp / "empty").IsEmpty());
}

TEST(WholeFileFunctions, FilesBeyondTwoGigabytesAreRefused) {
    TempFolder temp;
    temp.write("huge", "");
    // Sparse: no disk space is used.
    ASSERT_EQ(::truncate(temp.file("huge").c_str(), 2147483648LL), 0);
    for (auto read : {+[](const zorvant::filesystem::path &p) { SReadFile(p); },
                      +[](const zorvant::filesystem::path &p) { SReadTextFile(p); }}) {
        try {
            read(temp / "huge");
            ADD_FAILURE() << "no exception";
        } catch (const TException &exception) {
            EXPECT_EQ(exception.GetKey(), TString("sErrorFileTooLarge"));
        }
    }
}

TEST(WholeFileFunctions, WritingStrings) {
    TPtr<TRecordingDevice> device(new TRecordingDevice());
    SWriteStringAsUtf8(TString(u"\u00e9t\u00e9"), *device);
    SWriteStringAsUtf8(*device, TString());
    SWriteStringAsUtf8(*device, TString("!"));
    EXPECT_EQ(device->mBytes, "\xC3\xA9t\xC3\xA9!");
    EXPECT_EQ(device->mWrites.size(), 2u);

    TempFolder temp;
    SWriteTextFileAsText(TString("hello"), temp / "note");
    EXPECT_EQ(temp.read("note.txt"), "hello");
}
