/*
 * Checks that the emergency reserve fills to 23172 blocks and empties completely on release.
 */
#include "appenv/FatalHandlers.h"

#include <gtest/gtest.h>

TEST(SReserveEmergencyMemory, FillsAndEmpties) {
    SReserveEmergencyMemory();
    EXPECT_EQ(SEmergencyMemoryBlockCount(), 23172u);
    SReleaseEmergencyMemory();
    EXPECT_EQ(SEmergencyMemoryBlockCount(), 0u);
}
