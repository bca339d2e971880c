/*
 * Sends a device's two hooked operations to process-wide function pointers and passes the device
 * along as the last argument; an operation whose pointer is null answers 0.
 */
#include "streams/AFile.h"

namespace {

AFile::THook1 sHook1 = nullptr;
AFile::THook2 sHook2 = nullptr;

} // namespace

void AFile::SSetHooks(THook1 hook1, THook2 hook2) {
    sHook1 = hook1;
    sHook2 = hook2;
}

std::int64_t AFile::HookedOperation1(std::int64_t a, std::int64_t b, std::int32_t c) {
    return sHook1 != nullptr ? sHook1(a, b, c, this) : 0;
}

std::int64_t AFile::HookedOperation2(std::int64_t a, std::int64_t b, std::int32_t c,
                                     const std::array<std::uint8_t, 16> &d) {
    return sHook2 != nullptr ? sHook2(a, b, c, d, this) : 0;
}
