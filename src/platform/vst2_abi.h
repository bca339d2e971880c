#pragma once
// Our own definitions of the VST2 plug-in interface on 64-bit Linux: the record a module's entry
// returns, the function types on both sides and the numbers the scanner sends and answers. No header
// of the interface is available to the project, so the layout is written down from the published
// facts and pinned by the static_asserts below; a plug-in built against the original headers sees
// the same bytes.

#include <cstddef>
#include <cstdint>

namespace zorvant::vst2 {

struct AEffect;

// Both directions of the interface use the same six parameters; on x86-64 the calling-convention
// markers of the original headers mean nothing, so these are plain C functions.
using HostCallback = std::intptr_t (*)(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                       void *ptr, float opt);
using DispatcherProc = std::intptr_t (*)(AEffect *effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                         void *ptr, float opt);
using ProcessProc = void (*)(AEffect *effect, float **inputs, float **outputs, std::int32_t sampleFrames);
using ProcessDoubleProc = void (*)(AEffect *effect, double **inputs, double **outputs, std::int32_t sampleFrames);
using SetParameterProc = void (*)(AEffect *effect, std::int32_t index, float parameter);
using GetParameterProc = float (*)(AEffect *effect, std::int32_t index);

// The module's entry function ("VSTPluginMain", else "main"): it creates one plug-in and returns its
// record, or null.
using EntryProc = AEffect *(*)(HostCallback host);

inline constexpr const char *kEntryName = "VSTPluginMain";
inline constexpr const char *kLegacyEntryName = "main";

// Four-character codes hold the first character in the high byte.
constexpr std::int32_t fourCharCode(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

inline constexpr std::int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');
static_assert(kEffectMagic == 0x56737450);

struct AEffect {
    std::int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // deprecated accumulating process
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t resvd1; // reserved for the host
    std::intptr_t resvd2;
    std::int32_t initialDelay;
    std::int32_t realQualities; // deprecated
    std::int32_t offQualities;  // deprecated
    float ioRatio;              // deprecated
    void *object;               // the plug-in's own object
    void *user;                 // free for the host
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(sizeof(void *) == 8, "the VST2 layout here is the 64-bit one");
static_assert(sizeof(AEffect) == 192);
static_assert(alignof(AEffect) == 8);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);

// Bits of AEffect::flags.
enum EffectFlags : std::int32_t {
    effFlagsHasEditor = 0x1,
    effFlagsHasClip = 0x2, // deprecated
    effFlagsHasVu = 0x4,   // deprecated
    effFlagsCanMono = 0x8, // deprecated
    effFlagsCanReplacing = 0x10,
    effFlagsProgramChunks = 0x20,
    effFlagsIsSynth = 0x100,
    effFlagsNoSoundInStop = 0x200,
    effFlagsExtIsAsync = 0x400,   // deprecated
    effFlagsExtHasBuffer = 0x800, // deprecated
    effFlagsCanDoubleReplacing = 0x1000,
};

// Opcodes the host sends to the plug-in's dispatcher.
enum EffectOpcode : std::int32_t {
    effOpen = 0,
    effClose = 1, // the plug-in frees itself
    effMainsChanged = 12,
    effGetChunk = 23,
    effGetPlugCategory = 35,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetVstVersion = 58,
    effShellGetNextPlugin = 70, // ptr: buffer for the name; answer: the next unique id, 0 when no more
};

// Answers to effGetPlugCategory.
enum PlugCategory : std::int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

// Opcodes the plug-in sends to the host callback.
enum HostOpcode : std::int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2, // answer: the unique id of the shell sub-plug-in being created
    audioMasterIdle = 3,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
};

// VST 2.4, the answer to audioMasterVersion and effGetVstVersion.
inline constexpr std::int32_t kVstVersion = 2400;

// Text limits in characters, not counting the terminating zero: a buffer needs one byte more.
inline constexpr std::size_t kVstMaxProgNameLen = 24;
inline constexpr std::size_t kVstMaxParamStrLen = 8;
inline constexpr std::size_t kVstMaxVendorStrLen = 64;
inline constexpr std::size_t kVstMaxProductStrLen = 64;
inline constexpr std::size_t kVstMaxEffectNameLen = 32;
inline constexpr std::size_t kVstMaxNameLen = 64;
inline constexpr std::size_t kVstMaxLabelLen = 64;

} // namespace zorvant::vst2
