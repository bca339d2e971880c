#include "document/DocumentSystem.h"

#include "document/ATestCompound.h"
#include "document/TClassDescription.h"
#include "document/TFileRefEncoder.h"
#include "document/TFileRefMap.h"
#include "document_stream_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(DocumentSystem, StartUpMakesOneEncoderOverTheProcessMapCurrent) {
    SResetFileRefEncoderStack(nullptr);
    SMakeDefaultFileRefEncoderCurrent();
    const TPtr<TFileRefEncoder> encoder = SCurrentFileRefEncoder();
    ASSERT_TRUE(encoder);
    EXPECT_EQ(encoder->GetMap().Get(), TFileRefMap::Instance().Get());
    EXPECT_FALSE(encoder->GetThirdFlag());
    // A second start leaves the stack as it is.
    SMakeDefaultFileRefEncoderCurrent();
    EXPECT_EQ(SCurrentFileRefEncoder().Get(), encoder.Get());
    SResetFileRefEncoderStack(nullptr);
}

// Each run of the start-up would register every member again and save it twice: a second start,
// and a second link of the registry, change no saved byte.
TEST(DocumentSystem, ASecondStartChangesNoSavedByte) {
    const auto saved = [] {
        TPtr<ATestCompound> compound = ATestCompound::Create();
        compound->mDir = TString("d");
        TPtr<document_testing::TByteDevice> device = document_testing::TByteDevice::Make();
        compound->Save(TPtr<AStreamDevice>(device.Get()), 0, 0, 0, false);
        return device->mBytes;
    };
    SInitDocumentSystem();
    const std::vector<std::uint8_t> first = saved();
    SInitDocumentSystem();
    TClassDescription::LinkAll();
    EXPECT_EQ(STestCompoundDescription().Members().Count(), 1);
    EXPECT_EQ(saved(), first);
    SResetFileRefEncoderStack(nullptr);
}
