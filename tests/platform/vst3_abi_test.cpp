/*
 * Pins the binary interface shared with VST3 modules: the byte order of the interface ids and the
 * vtable slot of each factory and stream method. For the slots, stub classes return 100 plus the
 * expected slot, and callSlot calls through the raw vtable, so a moved method shows up as a wrong
 * number.
 */
#include "platform/vst3_abi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Steinberg;

namespace {

std::string hexBytes(const InterfaceId &id) {
    std::string text;
    for (char c : id) {
        char digits[4];
        // The cast keeps a byte such as C0 from being sign-extended to FFFFFFC0 where char is
        // signed. The longest piece, a space and two digits, fills the four chars with its
        // terminator.
        std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", static_cast<unsigned char>(c));
        text += digits;
    }
    return text;
}

} // namespace

TEST(Vst3Abi, InterfaceIdsUseTheLinuxByteOrder) {
    struct Case {
        const char *name;
        InterfaceId id;
        const char *bytes;
    };
    const std::vector<Case> cases = {
        {"FUnknown", FUnknown::iid, "00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46"},
        {"IPluginFactory", IPluginFactory::iid, "7A 4D 81 1C 52 11 4A 1F AE D9 D2 EE 0B 43 BF 9F"},
        {"IPluginFactory2", IPluginFactory2::iid, "00 07 B6 50 F2 4B 4C 0B A4 64 ED B9 F0 0B 2A BB"},
        {"IPluginFactory3", IPluginFactory3::iid, "45 55 A2 AB C1 23 4E 57 9B 12 29 10 36 87 89 31"},
        {"IBStream", IBStream::iid, "C3 BF 6E A2 30 99 47 52 9B 6B F9 90 1E E3 3E 9B"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hexBytes(c.id), c.bytes) << c.name;
    }
}

namespace {

// Each method answers its own slot number, so a call through a raw slot shows which method the slot holds.
class SlotFactory final : public IPluginFactory3 {
public:
    // The interface declarations decide the slots, not the order of these overrides, so a number
    // here changes only if the binary layout is meant to change.
    tresult queryInterface(const TUID, void **) override { return 100; }
    uint32 addRef() override { return 101; }
    uint32 release() override { return 102; }
    tresult getFactoryInfo(PFactoryInfo *) override { return 103; }
    int32 countClasses() override { return 104; }
    tresult getClassInfo(int32, PClassInfo *) override { return 105; }
    tresult createInstance(FIDString, FIDString, void **) override { return 106; }
    tresult getClassInfo2(int32, PClassInfo2 *) override { return 107; }
    tresult getClassInfoUnicode(int32, PClassInfoW *) override { return 108; }
    tresult setHostContext(FUnknown *) override { return 109; }
};

// Numbering starts at 100 again because the three FUnknown methods come first in this vtable too;
// read is therefore slot 3.
class SlotStream final : public IBStream {
public:
    tresult queryInterface(const TUID, void **) override { return 100; }
    uint32 addRef() override { return 101; }
    uint32 release() override { return 102; }
    tresult read(void *, int32, int32 *) override { return 103; }
    tresult write(void *, int32, int32 *) override { return 104; }
    tresult seek(int64, int32, int64 *) override { return 105; }
    tresult tell(int64 *) override { return 106; }
};

// Calls slot n of the object's vtable the way a module built elsewhere does: the object pointer
// first, then the arguments, all as plain machine words.
template <typename Interface> std::int64_t callSlot(Interface *object, int slot) {
    using Slot = std::int64_t (*)(void *, void *, void *, void *);
    // The vtable pointer is the first word of the object, and its entry 0 is the first virtual
    // method.
    void **vtable = *reinterpret_cast<void ***>(object);
    // Four parameters cover the object and the longest argument list here, three; methods that
    // take fewer ignore the rest.
    const auto function = reinterpret_cast<Slot>(vtable[slot]);
    // The answers are 32 bits wide; the upper half of the register is not defined.
    return static_cast<std::int32_t>(function(object, nullptr, nullptr, nullptr));
}

} // namespace

TEST(Vst3Abi, FactoryMethodsFillTheDocumentedSlots) {
    SlotFactory factory;
    // Slots 0 to 2 are FUnknown's, 3 to 6 the base factory's, 7 the second version's, 8 and 9 the
    // third's.
    for (int slot = 0; slot <= 9; ++slot) {
        EXPECT_EQ(callSlot(&factory, slot), 100 + slot) << "slot " << slot;
    }
}

TEST(Vst3Abi, StreamMethodsFillTheDocumentedSlots) {
    SlotStream stream;
    for (int slot = 0; slot <= 6; ++slot) {
        EXPECT_EQ(callSlot(&stream, slot), 100 + slot) << "slot " << slot;
    }
}
