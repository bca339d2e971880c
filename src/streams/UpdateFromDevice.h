#pragma once
// Feeding a digest from a stream device. The digests live below the stream devices, so the digest
// class cannot name a device; this function of the device layer joins the two through the digest's
// reader form.

#include <cstdint>

class AStreamDevice;
class TDigestAlgorithm;

// Feeds the next count bytes of the device, read in pieces of 4096 bytes through AStreamDevice::Read,
// so that they are descrambled as every read of the device is. A read that gives no bytes (the end of
// the data, a failed read) ends the feeding early; a count of 0 or less feeds nothing. The bytes of a
// failed read that still gave some are fed as they came.
void UpdateFromDevice(TDigestAlgorithm &digest, AStreamDevice &device, std::int64_t count);
