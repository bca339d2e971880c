#pragma once
// Our own definitions of the part of the VST3 interface a scanner uses on 64-bit Linux: the base
// interface, the three factory interfaces, their records, the result codes and the interface ids,
// plus the byte stream a preset reader implements. No SDK is available to the project; the numbers
// and layouts are the published ones and are pinned below, so a module built with the SDK and one
// built from these definitions look the same to the scanner.
//
// The interfaces are C++ classes with pure virtual methods and no destructor: the vtable pointer
// sits at offset 0 and the methods fill the slots in declaration order, which is exactly the layout
// a module expects (FUnknown's three methods in slots 0..2, each derived interface appending its
// own). The slot numbers are checked by the tests, which call the slots of a real module by number.

#include <array>
#include <cstddef>
#include <cstdint>

namespace Steinberg {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using char8 = char;
// UTF-16 code units; wchar_t is 32-bit on Linux and does not fit.
using char16 = char16_t;
using tresult = int32;
using TSize = int64;

// A 16-byte id as a module stores it. On Linux the bytes are in the non-COM order (every word most
// significant byte first); see vst3_class_id.h for the conversion into the Windows layout.
using TUID = char[16];
using FIDString = const char8 *;

// Result codes on Linux (and macOS). The Windows build uses COM HRESULTs for the failure codes
// (E_NOINTERFACE 0x80004002, E_NOTIMPL 0x80004001, ...); texts that quote those mean the codes here.
enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// An interface id in the layout a Linux module uses, from the four published 32-bit words.
using InterfaceId = std::array<char8, 16>;

constexpr InterfaceId makeInterfaceId(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    InterfaceId id{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) {
            id[static_cast<std::size_t>(w * 4 + b)] = static_cast<char8>((words[w] >> (24 - 8 * b)) & 0xFF);
        }
    }
    return id;
}

class FUnknown {
public:
    // obj receives the interface with one reference added, or null with kNoInterface.
    virtual tresult queryInterface(const TUID iid, void **obj) = 0;
    // Both answer the new count; release deletes the object when it reaches 0.
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    static constexpr InterfaceId iid = makeInterfaceId(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// Texts are zero-terminated inside their field when shorter; a full field has no terminator.
struct PFactoryInfo {
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0, // the class list may change between loads
        kLicenseCheck = 1 << 1,       // deprecated, ignored
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4, // the class texts are fully Unicode
    };
    enum { kURLSize = 256, kEmailSize = 128, kNameSize = 64 };

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

struct PClassInfo {
    enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
    enum { kCategorySize = 32, kNameSize = 64 };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

struct PClassInfo2 {
    enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// The names, vendor and versions are UTF-16; category and sub-categories stay 8-bit.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];
};

// Class flags of an audio module class.
enum ComponentFlags : uint32 {
    kDistributable = 1 << 0,
    kSimpleModeSupported = 1 << 1,
};

inline constexpr const char8 *kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char8 *kVstComponentControllerClass = "Component Controller Class";
inline constexpr const char8 *kPluginCompatibilityClass = "Plugin Compatibility Class";

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo *info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo *info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString iid, void **obj) = 0;

    static constexpr InterfaceId iid = makeInterfaceId(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2 *info) = 0;

    static constexpr InterfaceId iid = makeInterfaceId(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW *info) = 0;
    virtual tresult setHostContext(FUnknown *context) = 0; // context may be null

    static constexpr InterfaceId iid = makeInterfaceId(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// The byte stream a plug-in reads and writes its state through; one position serves both.
class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

    // numBytesRead and numBytesWritten may be null.
    virtual tresult read(void *buffer, int32 numBytes, int32 *numBytesRead) = 0;
    virtual tresult write(void *buffer, int32 numBytes, int32 *numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64 *result) = 0; // result may be null
    virtual tresult tell(int64 *pos) = 0;

    static constexpr InterfaceId iid = makeInterfaceId(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

// The exports of a module. On Linux "ModuleEntry" (given the handle dlopen returned) and
// "ModuleExit" frame every use of the factory, where the Windows build has "InitDll" and "ExitDll".
using GetFactoryProc = IPluginFactory *(*)();
using ModuleEntryProc = bool (*)(void *sharedLibraryHandle);
using ModuleExitProc = bool (*)();

inline constexpr const char *kGetFactoryProcName = "GetPluginFactory";
inline constexpr const char *kModuleEntryName = "ModuleEntry";
inline constexpr const char *kModuleExitName = "ModuleExit";

// The records hold only 32-bit integers and 8- and 16-bit texts: no padding, alignment 4.
static_assert(sizeof(TUID) == 16);
static_assert(sizeof(char16) == 2);

static_assert(sizeof(PFactoryInfo) == 452);
static_assert(alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, vendor) == 0);
static_assert(offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);

static_assert(sizeof(PClassInfo) == 116);
static_assert(alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cid) == 0);
static_assert(offsetof(PClassInfo, cardinality) == 16);
static_assert(offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);

static_assert(sizeof(PClassInfo2) == 440);
static_assert(alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, cid) == 0);
static_assert(offsetof(PClassInfo2, cardinality) == 16);
static_assert(offsetof(PClassInfo2, category) == 20);
static_assert(offsetof(PClassInfo2, name) == 52);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);

static_assert(sizeof(PClassInfoW) == 696);
static_assert(alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, cid) == 0);
static_assert(offsetof(PClassInfoW, cardinality) == 16);
static_assert(offsetof(PClassInfoW, category) == 20);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);

// An interface pointer is a pointer to one vtable pointer: nothing else may sit in the object.
static_assert(sizeof(FUnknown) == sizeof(void *));
static_assert(sizeof(IPluginFactory3) == sizeof(void *));
static_assert(sizeof(IBStream) == sizeof(void *));

static_assert(kNoInterface == -1 && kNotImplemented == 3, "Linux result codes, not the COM ones");

} // namespace Steinberg
