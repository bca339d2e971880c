#include "streams/LRawMemory.h"

#include "shared/base/TException.h"

#include <gtest/gtest.h>

namespace {

template <class F> std::string ThrownMessage(F &&call) {
    try {
        call();
    } catch (const TException &exception) {
        return exception.GetKey() == TString("OnTheFlyText") ? exception.GetMessage().ToStdString()
                                                             : exception.GetKey().ToStdString();
    }
    return "";
}

} // namespace

TEST(LRawMemory, NewDeviceIsEmptyAndClosed) {
    TPtr<LRawMemory> memory = LRawMemory::Create();
    EXPECT_EQ(memory->GetSize(), 0);
    EXPECT_EQ(memory->GetPosition(), 0);
    EXPECT_EQ(memory->GetData(), nullptr);
    EXPECT_FALSE(memory->IsOpen());
    EXPECT_FALSE(memory->IsUsable());
    EXPECT_TRUE(memory->IsSeekable());
    EXPECT_TRUE(memory->GetPath().empty());

    struct Case {
        std::int32_t mode;
        bool readable, writable;
    } cases[] = {{AStreamDevice::kOpenRead, true, false},
                 {AStreamDevice::kOpenWrite, false, true},
                 {AStreamDevice::kOpenReadWrite, true, true}};
    for (const Case &c : cases) {
        memory->Open(c.mode);
        EXPECT_EQ(memory->IsReadable(), c.readable);
        EXPECT_EQ(memory->IsWritable(), c.writable);
        EXPECT_TRUE(memory->IsUsable());
        memory->Close();
        EXPECT_FALSE(memory->IsUsable());
    }
}

TEST(LRawMemory, ReadsStopAtTheEndOfTheBuffer) {
    char data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    TPtr<LRawMemory> memory = LRawMemory::Create();
    memory->SetBuffer(data, 10);
    memory->Open(AStreamDevice::kOpenRead);
    char buffer[4];
    std::int32_t count = -1;
    std::vector<std::int32_t> counts;
    for (int i = 0; i < 4; ++i) {
        memory->Read(buffer, 4, &count);
        counts.push_back(count);
    }
    EXPECT_EQ(counts, (std::vector<std::int32_t>{4, 4, 2, 0}));
    EXPECT_EQ(std::string(buffer, 2), "89");

    memory->SetPosition(0);
    memory->Read(buffer, 4);
    memory->Read(buffer, 4);
    EXPECT_EQ(ThrownMessage([&] { memory->Read(buffer, 4); }), "sErrorRead");
    EXPECT_EQ(memory->GetPosition(), 8);

    memory->SetPosition(12);
    EXPECT_TRUE(memory->Read(buffer, 4, &count));
    EXPECT_EQ(count, -2);

    // A position before the start reads nothing, with or without a count.
    memory->SetPosition(-5);
    EXPECT_EQ(ThrownMessage([&] { memory->Read(buffer, 4, &count); }), "sErrorRead");
    EXPECT_EQ(ThrownMessage([&] { memory->ReadAt(4, buffer); }), "Reading past end-of-data");
}

TEST(LRawMemory, WritesNeverGrowTheBuffer) {
    char data[10] = {};
    TPtr<LRawMemory> memory = LRawMemory::Create();
    memory->SetExternalBuffer(data, 10);
    memory->Open(AStreamDevice::kOpenReadWrite);
    memory->Write("abcdefgh", 8);
    EXPECT_EQ(ThrownMessage([&] { memory->Write("xyz", 3); }), "Writing past end-of-data");
    EXPECT_EQ(memory->GetPosition(), 8);
    memory->Write("ij", 2);
    EXPECT_EQ(std::string(data, 10), "abcdefghij");
    memory->Close();
    EXPECT_EQ(memory->GetPosition(), 10);
}

TEST(LRawMemory, ResetLeavesNoBufferToReadOrWrite) {
    char data[4] = {'a', 'b', 'c', 'd'};
    TPtr<LRawMemory> memory = LRawMemory::Create();
    memory->SetBuffer(data, 4);
    memory->Open(AStreamDevice::kOpenReadWrite);
    memory->Reset();
    EXPECT_EQ(memory->GetSize(), -1);
    char buffer[2];
    std::int32_t count = 0;
    EXPECT_EQ(ThrownMessage([&] { memory->Read(buffer, 2, &count); }), "Reading past end-of-data");
    EXPECT_EQ(ThrownMessage([&] { memory->Write("xy", 2); }), "Writing past end-of-data");
    EXPECT_EQ(memory->GetPosition(), 0);
    memory->SetBuffer(data, 4);
    memory->Read(buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
}
