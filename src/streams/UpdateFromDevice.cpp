#include "streams/UpdateFromDevice.h"

#include "shared/system/TDigestAlgorithm.h"
#include "streams/AStreamDevice.h"

void UpdateFromDevice(TDigestAlgorithm &digest, AStreamDevice &device, std::int64_t count) {
    digest.UpdateFromReader(
        [&device](std::uint8_t *buffer, std::int64_t wanted) {
            // The digest asks for at most its 4096-byte piece, which an int32 count holds.
            std::int32_t got = 0;
            device.Read(buffer, static_cast<std::int32_t>(wanted), &got);
            return static_cast<std::int64_t>(got);
        },
        count);
}
