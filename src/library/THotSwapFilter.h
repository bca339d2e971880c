#pragma once
// THotSwapFilter: what the browser offers replacements for. While it is set, the browser's queries
// list only what can take the target's place, and the folders that lead to such items.

#include <cstdint>

struct THotSwapFilter {
    enum EKind : std::int32_t {
        kDevice = 0,      // a device; the value is its device type
        kChainInRack = 1, // a chain inside a pad of a drum-group device; the value is the device type
        kFileKind = 2,    // a file of the kinds in the mask
        kFileKindOther = 3,
    };
    // Device types (files.device_type).
    static constexpr std::int32_t kInstrument = 1;
    static constexpr std::int32_t kAudioEffect = 2;
    static constexpr std::int32_t kMidiEffect = 4;

    std::int32_t mKind = kDevice;
    std::int32_t mValue = 0;
    // The file kinds (files.file_kind bits) that the target accepts.
    std::int32_t mFileKindMask = 0;

    // No hot-swap: the mask is not read then.
    bool IsEmpty() const noexcept { return mKind == 0 && mValue == 0; }

    // The sample kinds: audio, video, REX and the compressed audio kinds.
    static constexpr std::int32_t kSampleKinds = 0x38c4;
    // What the target means to the drums view: 0 no target, 1 a sample, 2 an instrument, a chain in a
    // drum pad or kind 3, 3 anything the drums view has nothing for.
    static std::int32_t DrumsClass(const THotSwapFilter &filter) noexcept {
        if (filter.IsEmpty())
            return 0;
        if (filter.mKind == kFileKind && filter.mFileKindMask == kSampleKinds)
            return 1;
        if ((filter.mKind == kDevice && filter.mValue == kInstrument) || filter.mKind == kChainInRack ||
            filter.mKind == kFileKindOther)
            return 2;
        return 3;
    }
};

// The file-kind mask of a query without a filter: every file kind.
inline constexpr std::int32_t KAllFileKinds = 0x7fff;
