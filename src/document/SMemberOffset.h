#pragma once
// The place of a data member as the member definitions give it: its byte offset from the ACompound
// part of an object of the class. offsetof is not defined for classes with virtual functions, so the
// offset is measured in an object of the class.

#include "document/ACompound.h"

#include <cstdint>

template <class TCompound, class TMember>
std::int32_t SMemberOffset(const TCompound &sample, TMember TCompound::*member) noexcept {
    const auto *base = reinterpret_cast<const unsigned char *>(static_cast<const ACompound *>(&sample));
    const auto *place = reinterpret_cast<const unsigned char *>(&(sample.*member));
    return static_cast<std::int32_t>(place - base);
}
