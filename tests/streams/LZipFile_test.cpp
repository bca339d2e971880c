#include "streams/LZipFile.h"

#include "shared/base/TException.h"
#include "stream_test_support.h"
#include "streams/LFile.h"

#include <gtest/gtest.h>

using streams_testing::Pattern;
using streams_testing::Shell;
using streams_testing::TempFolder;

namespace {

TPtr<LZipFile> NewZipFile(const zorvant::filesystem::path &path) {
    TPtr<LFile> inner = LFile::Create();
    inner->SetPath(path);
    return TPtr<LZipFile>(new LZipFile(inner));
}

} // namespace

TEST(LZipFile, WritesAGzipFileThatGunzipExpands) {
    TempFolder temp;
    temp.write("data.gz", "old");
    const std::string bytes = Pattern(1000);
    TPtr<LZipFile> zip = NewZipFile(temp / "data.gz");
    zip->Open(AStreamDevice::kOpenWrite);
    EXPECT_TRUE(zip->IsWritable());
    zip->Write(bytes.data(), 1000);
    zip->Close();
    EXPECT_EQ(temp.names(), std::vector<std::string>{"data.gz"});
    EXPECT_EQ(Shell("gunzip -c '" + temp.file("data.gz") + "' > '" + temp.file("out") + "'"), 0);
    EXPECT_TRUE(temp.read("out") == bytes);
}

TEST(LZipFile, ReadsUncompressedPositions) {
    TempFolder temp;
    const std::string bytes = Pattern(5000);
    temp.write("plain", bytes);
    ASSERT_EQ(Shell("gzip -c '" + temp.file("plain") + "' > '" + temp.file("data.gz") + "'"), 0);
    TPtr<LZipFile> zip = NewZipFile(temp / "data.gz");
    zip->Open(AStreamDevice::kOpenRead);
    char buffer[100];
    zip->Read(buffer, 100);
    EXPECT_EQ(std::string(buffer, 100), bytes.substr(0, 100));
    EXPECT_EQ(zip->GetPosition(), 100);
    EXPECT_EQ(zip->GetSize(), static_cast<std::int64_t>(temp.read("data.gz").size()));
    zip->SetPosition(4950);
    std::int32_t count = 0;
    EXPECT_TRUE(zip->Read(buffer, 100, &count));
    EXPECT_EQ(count, 50);
    EXPECT_THROW(zip->Read(buffer, 10), TException);
    zip->Close();
    EXPECT_EQ(zip->GetPosition(), -1);
}

TEST(LZipFile, ReadWriteModeOpensNoStream) {
    TempFolder temp;
    TPtr<LZipFile> zip = NewZipFile(temp / "data.gz");
    zip->Open(AStreamDevice::kOpenReadWrite);
    EXPECT_EQ(zip->GetPosition(), -1);
    char buffer[1];
    std::int32_t count = 5;
    EXPECT_FALSE(zip->Read(buffer, 1, &count));
    EXPECT_EQ(count, 0);
}

TEST(LZipFile, ReleasedWithoutCloseCommitsNothing) {
    TempFolder temp;
    temp.write("data.gz", "old");
    {
        TPtr<LZipFile> zip = NewZipFile(temp / "data.gz");
        zip->Open(AStreamDevice::kOpenWrite);
        zip->Write("abc", 3);
    }
    EXPECT_EQ(temp.read("data.gz"), "old");
}
