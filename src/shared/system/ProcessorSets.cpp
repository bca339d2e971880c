/*
 * Sorts the machine's processors into performance and efficiency masks per group and decides which
 * of them real-time threads may use. The topology goes from the platform's core list through
 * SBuildProcessorCoreSets into a cached vector, from which the mask and count queries are derived.
 * SInitRealTimeThreadAffinity copies the performance masks into gRealTimeSets, lets two debug
 * options change the outcome and sets gRestrictRealTime. Threads calling
 * SApplyRealTimeThreadAffinity read both variables without a lock, so the initialisation has to be
 * finished before they start.
 */
#include "shared/system/ProcessorSets.h"

#include "diagnostics/debug_option_lookup.h"
#include "diagnostics/log_line.h"
#include "platform/proc_info.h"
#include "platform/thread_priority.h"
#include "shared/system/CLocaleFormat.h"
#include "shared/system/SystemVersion.h"
#include "shared/system/TThread.h"

#include <bit>
#include <cerrno>
#include <map>
#include <mutex>

namespace {

TGroupMasks gRealTimeSets;
bool gRestrictRealTime = false;

std::vector<TProcessorGroupCores> ReadTopology() {
    std::vector<TProcessorCore> cores;
    for (const auto &core : zorvant::platform::processor_cores()) {
        cores.push_back({core.group, core.mask, core.efficiency_class});
    }
    return SBuildProcessorCoreSets(cores);
}

TGroupMasks Masks(bool performance) {
    TGroupMasks masks;
    for (const TProcessorGroupCores &group : SProcessorCoreSets()) {
        masks.emplace_back(group.mGroup, performance ? group.mPerformanceMask : group.mEfficiencyMask);
    }
    return masks;
}

std::int32_t CountBits(bool performance) {
    std::int32_t count = 0;
    for (const auto &[group, mask] : Masks(performance)) {
        // Set bits are processors, not cores: a core whose mask is 0x3 adds 2.
        count += std::popcount(mask);
    }
    return count;
}

std::string Binary64(std::uint64_t mask) {
    std::string digits(64, '0');
    for (int bit = 0; bit < 64; ++bit) {
        if ((mask >> bit) & 1) {
            // Bit 0 goes to the last character, so mask 5 ends in "101". This is the digit order
            // that SParseProcessorMask reads, so a logged mask can be used as an option value.
            digits[63 - bit] = '1';
        }
    }
    return digits;
}

} // namespace

std::vector<TProcessorGroupCores> SBuildProcessorCoreSets(const std::vector<TProcessorCore> &cores) {
    // The vector keeps the groups in order of first appearance, while the inner map sorts the
    // efficiency classes upwards, so its first entry is the lowest class and its last the highest.
    std::vector<std::pair<std::int32_t, std::map<std::uint32_t, std::uint64_t>>> groups;
    for (const TProcessorCore &core : cores) {
        auto found = groups.begin();
        while (found != groups.end() && found->first != core.mGroup) {
            ++found;
        }
        if (found == groups.end()) {
            groups.emplace_back(core.mGroup, std::map<std::uint32_t, std::uint64_t>());
            found = groups.end() - 1;
        }
        found->second[core.mEfficiencyClass] |= core.mMask;
    }
    std::vector<TProcessorGroupCores> sets;
    for (const auto &[group, classes] : groups) {
        TProcessorGroupCores set;
        set.mGroup = group;
        // With class 0 holding 0xF0 and class 1 holding 0x0F, the efficiency mask is 0xF0 and the
        // performance mask 0x0F. With three classes only the highest is kept, and the processors
        // of the other two are in neither mask and in no count.
        set.mEfficiencyMask = classes.size() == 2 ? classes.begin()->second : 0;
        set.mPerformanceMask = classes.empty() ? 0 : classes.rbegin()->second;
        sets.push_back(set);
    }
    return sets;
}

const std::vector<TProcessorGroupCores> &SProcessorCoreSets() {
    // Built again on a later call while still empty, as a failed first reading may succeed later.
    static std::mutex mutex;
    // Callers use the returned reference after the lock is released. That works because the vector
    // is not changed again once it has entries.
    static std::vector<TProcessorGroupCores> sets;
    std::lock_guard<std::mutex> lock(mutex);
    if (sets.empty()) {
        sets = ReadTopology();
    }
    return sets;
}

TGroupMasks SEfficiencyCoreMasks() { return Masks(false); }
TGroupMasks SPerformanceCoreMasks() { return Masks(true); }
std::int32_t SEfficiencyProcessorCount() { return CountBits(false); }
std::int32_t SPerformanceProcessorCount() { return CountBits(true); }

std::int32_t SProcessorCountOfGroup(std::int32_t group) {
    for (const TProcessorGroupCores &set : SProcessorCoreSets()) {
        if (set.mGroup == group) {
            return std::popcount(set.mEfficiencyMask) + std::popcount(set.mPerformanceMask);
        }
    }
    return 0;
}

std::pair<std::uint64_t, std::uint64_t> SGetProcessAffinityMasks() {
    std::uint64_t process = 0;
    std::uint64_t system = 0;
    zorvant::platform::process_affinity_masks(process, system);
    return {process, system};
}

bool SIsProcessAffinityUnrestricted() {
    const auto [process, system] = SGetProcessAffinityMasks();
    return process == system;
}

std::optional<std::uint64_t> SParseProcessorMask(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Digits past the 64th no longer change the mask but are still checked, so one wrong
        // character anywhere rejects the whole text.
        if (text[i] != '0' && text[i] != '1') {
            return std::nullopt;
        }
        if (i < 64) {
            // Each digit moves the earlier ones up by one: "110" gives 1, then 3, then 6, which is
            // processors 1 and 2.
            mask = (mask << 1) | static_cast<std::uint64_t>(text[i] - '0');
        }
    }
    return mask;
}

void SInitRealTimeThreadAffinity() {
    gRealTimeSets = SPerformanceCoreMasks();
    // The system version gives the default. Only the option's first value is looked at, and a text
    // other than "true" or "false", in whatever case, leaves the default standing.
    bool restrict = SIsWindows11OrLater();
    if (const auto option = SLookupDebugOption("RestrictAudioCalculationToPerformanceCores");
        option && !option->mValues.empty() && !option->mValues.front().empty()) {
        const std::string &value = option->mValues.front();
        if (SStricmpCLocale(value.c_str(), "true") == 0) {
            restrict = true;
        } else if (SStricmpCLocale(value.c_str(), "false") == 0) {
            restrict = false;
        }
    }
    // A process whose affinity was narrowed from outside never restricts its real-time threads.
    gRestrictRealTime = restrict && SIsProcessAffinityUnrestricted();
    if (const auto option = SLookupDebugOption("RealTimeThreadProcessorMask")) {
        // Values are matched to the sets by position, not by group number. An empty value keeps
        // the performance mask of its set, which lets a later group be changed alone; surplus
        // values are ignored.
        for (std::size_t i = 0; i < gRealTimeSets.size() && i < option->mValues.size(); ++i) {
            const std::string &value = option->mValues[i];
            if (value.empty()) {
                continue;
            }
            if (const auto mask = SParseProcessorMask(value)) {
                gRealTimeSets[i].second = *mask;
            } else {
                // A mask with other characters would bind threads to processors nobody chose.
                zorvant::logging::openInfoLine()
                    << "Options: Invalid parameter for option RealTimeThreadProcessorMask: " << value;
            }
        }
    }
    SCheckProcessorFeatures();
}

const TGroupMasks &SRealTimeProcessorSets() { return gRealTimeSets; }

bool SRealTimeAffinityRestricted() { return gRestrictRealTime; }

// An empty result tells the caller to leave the thread as it is: threads are not restricted, the
// thread's affinity could not be read, or its group has no set.
std::optional<std::uint64_t> SGetRealTimeThreadMask() {
    if (!gRestrictRealTime) {
        return std::nullopt;
    }
    std::int32_t group = 0;
    std::uint64_t mask = 0;
    if (!zorvant::platform::current_thread_affinity(group, mask)) {
        zorvant::logging::openInfoLine() << "Getting group affinity failed: " << errno;
        return std::nullopt;
    }
    for (const auto &[setGroup, setMask] : gRealTimeSets) {
        if (setGroup == group) {
            return setMask;
        }
    }
    zorvant::logging::openInfoLine() << "Could not find processor group " << group;
    return std::nullopt;
}

void SApplyRealTimeThreadAffinity() {
    if (const auto mask = SGetRealTimeThreadMask()) {
        // The log shows the mask that the platform call returns, which need not equal the one
        // asked for.
        const std::uint64_t inForce = zorvant::platform::set_current_thread_affinity(0, *mask);
        zorvant::logging::openInfoLine() << "Real Time Thread Affinity: " << Binary64(inForce);
    }
}
