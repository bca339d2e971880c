#include "document/DocumentSystem.h"

#include "document/TFileRefEncoder.h"
#include "document/TFileRefMap.h"

#include <gtest/gtest.h>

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
