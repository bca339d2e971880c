#include "streams/TStreamDeviceSection.h"

#include "shared/base/TException.h"
#include "streams/LRawMemory.h"

#include <gtest/gtest.h>

TEST(TStreamDeviceSection, ShowsARangeOfTheInnerDevice) {
    char data[] = "0123456789";
    TPtr<LRawMemory> memory = LRawMemory::Create();
    memory->SetBuffer(data, 10);
    TPtr<TStreamDeviceSection> section(new TStreamDeviceSection(memory, 3, 4));
    section->Open(AStreamDevice::kOpenRead);
    EXPECT_EQ(section->GetPosition(), 0);
    EXPECT_EQ(section->GetSize(), 4);
    char buffer[8];
    std::int32_t count = 0;
    EXPECT_TRUE(section->Read(buffer, 8, &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 4), "3456");
    section->SetPosition(1);
    EXPECT_THROW(section->Read(buffer, 4), TException);
    section->Read(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_THROW(section->SetPosition(5), TException);
    EXPECT_THROW(section->SetPosition(-1), TException);
    EXPECT_THROW(section->Write("x", 1), TException);
    section->Close();
    EXPECT_FALSE(memory->IsOpen());
}
