#pragma once
// The device columns of an entry, derived from its metadata.

#include "shared/base/TString.h"

#include <cstdint>
#include <optional>

struct TPresetDeviceData {
    std::int32_t mDeviceType = 0;   // 1 instrument, 2 audio effect, 4 MIDI effect
    std::int32_t mDeviceVendor = 0; // vendor bits, stored in device_arch
    TString mDeviceId;
    // -2 (every bit but visibility bit 1) for an entry hidden from browsing.
    std::optional<std::int32_t> mFlagsMask;
    std::int32_t mSubtype = 0; // a four-character code
};
