#pragma once
// A coloured folder of the core library that belongs to a built-in device.

#include <cstdint>

struct TColoredDeviceFolder {
    std::int32_t mFolderId = 0;
    std::int32_t mColors = 0; // bit 0 cleared
    std::int32_t mDeviceFolderId = 0;
};
