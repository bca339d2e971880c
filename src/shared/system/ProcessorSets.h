#pragma once
// The processor topology, read once, and the processor sets on which real-time threads run.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct TProcessorGroupCores {
    std::int32_t mGroup = 0;
    // The lower efficiency class when the group has exactly two, else 0.
    std::uint64_t mEfficiencyMask = 0;
    // The highest efficiency class; all cores when the group has one class.
    std::uint64_t mPerformanceMask = 0;
};

// One core of the system's core list: its group, its processors and its efficiency class.
struct TProcessorCore {
    std::int32_t mGroup = 0;
    std::uint64_t mMask = 0;
    std::uint32_t mEfficiencyClass = 0;
};

using TGroupMasks = std::vector<std::pair<std::int32_t, std::uint64_t>>;

// Groups in order of first appearance, each core's mask ORed into its class.
std::vector<TProcessorGroupCores> SBuildProcessorCoreSets(const std::vector<TProcessorCore> &cores);

const std::vector<TProcessorGroupCores> &SProcessorCoreSets();
TGroupMasks SEfficiencyCoreMasks();
TGroupMasks SPerformanceCoreMasks();
std::int32_t SEfficiencyProcessorCount();
std::int32_t SPerformanceProcessorCount();
std::int32_t SProcessorCountOfGroup(std::int32_t group);

std::pair<std::uint64_t, std::uint64_t> SGetProcessAffinityMasks();
bool SIsProcessAffinityUnrestricted();

// A mask written in base 2 ('0' and '1', the last digit processor 0); of a longer value the first 64
// digits count. Nothing for an empty value or one with another character.
std::optional<std::uint64_t> SParseProcessorMask(std::string_view text);

// Once at start-up: the real-time sets and whether real-time threads are bound to them.
void SInitRealTimeThreadAffinity();
const TGroupMasks &SRealTimeProcessorSets();
bool SRealTimeAffinityRestricted();

// The real-time mask of the calling thread's group, when real-time threads are restricted.
std::optional<std::uint64_t> SGetRealTimeThreadMask();
// Binds the calling thread to it and logs the mask in force.
void SApplyRealTimeThreadAffinity();
