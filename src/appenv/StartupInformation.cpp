/*
 * Writes the log lines that describe the build and the machine, and turns processor masks into
 * text. SLogStartupInformation gathers the core sets once, derives the counts and the combined
 * masks from them, and passes the masks to the formatting functions. The overloads without core
 * sets use those of the running machine; the others work on the sets they are given.
 */
#include "appenv/StartupInformation.h"

#include "appenv/TApplicationInfo.h"
#include "diagnostics/log_line.h"
#include "shared/system/ProcessInformation.h"
#include "shared/system/SystemRegistry.h"
#include "shared/system/SystemVersion.h"

#include <bit>
#include <vector>

namespace {

zorvant::logging::LogLine infoLine() {
    return zorvant::logging::openLine(zorvant::logging::kInfo, zorvant::logging::defaultCategory());
}

} // namespace

// Bit 0 goes to the last of 64 characters, and the text is then cut from the left. The width is
// the number of bits set in the group's two masks: with two performance and two efficiency
// processors, mask 5 gives "0101". A group that is not in the sets has width 0 and gives the empty
// text. The limit of 64 keeps the subtraction from wrapping if the two masks overlap.
std::string SProcessorMaskText(std::int32_t group, std::uint64_t mask, const std::vector<TProcessorGroupCores> &sets) {
    std::string bits(64, '0');
    for (int bit = 0; bit < 64; ++bit)
        if ((mask >> bit) & 1u)
            bits[63 - bit] = '1';
    std::size_t width = 0;
    for (const auto &set : sets) {
        if (set.mGroup == group) {
            width = std::popcount(set.mEfficiencyMask) + std::popcount(set.mPerformanceMask);
            break;
        }
    }
    return bits.substr(64 - std::min<std::size_t>(width, 64));
}

std::string SProcessorMaskText(std::int32_t group, std::uint64_t mask) {
    return SProcessorMaskText(group, mask, SProcessorCoreSets());
}

// One text per group, in the order of the masks, such as "0011,1111" for two groups of four
// processors.
TString SFormatProcessorMasks(const TGroupMasks &masks, const std::vector<TProcessorGroupCores> &sets) {
    std::vector<TString> texts;
    for (const auto &[group, mask] : masks)
        texts.push_back(TString::FromUtf8(SProcessorMaskText(group, mask, sets)));
    return TString::Join(texts, TString(u","));
}

TString SFormatProcessorMasks(const TGroupMasks &masks) { return SFormatProcessorMasks(masks, SProcessorCoreSets()); }

void SLogStartupInformation() {
    const auto &info = SApplicationInfo();
    {
        // Nothing below is asked of the system when the lines would not be written.
        auto first = infoLine();
        if (!first.isActive())
            return;
        // The packed version is printed as a decimal number: 12.0.10 is 0x120010 and appears as
        // 1179664.
        first << "Init: Version: '" << info.GetFullVersionText() << "' " << static_cast<std::int32_t>(SVersionAsBcd());
    }
    infoLine() << "Init: BuildRevisions: " << info.GetRevision();
    infoLine() << "Init: Commit ID: '" << info.GetRevision() << "'";
    infoLine() << "Init: OS: '" << SWindowsVersionText() << "'";
    infoLine() << "Init: BuildType: '"
               << "Release"
               << "'";
    infoLine() << "Init: Pid: " << SGetCurrentProcessId();
    if (const TString model = SGetHardwareModel(); model.Length() > 0)
        infoLine() << "Init: Hardware Model: '" << model << "'";
    infoLine() << "Init: CPU Brand String: '" << SGetProcessorName() << "'";
    infoLine() << "Init: CPU Count: " << SCountProcessorKeys();
    const auto &sets = SProcessorCoreSets();
    int performance = 0;
    int efficiency = 0;
    TGroupMasks allCores;
    // The counts are summed over the groups, while the combined masks stay separate for each set.
    // Performance mask 0x0F and efficiency mask 0xF0 add four to each count and give 0xFF.
    for (const auto &set : sets) {
        performance += std::popcount(set.mPerformanceMask);
        efficiency += std::popcount(set.mEfficiencyMask);
        allCores.emplace_back(set.mGroup, set.mPerformanceMask | set.mEfficiencyMask);
    }
    infoLine() << "Init: Logical High-Performance Core Count: " << performance;
    infoLine() << "Init: Logical Power-Efficient Core Count: " << efficiency;
    infoLine() << "Init: High-Performance Cores Processor Mask(s): " << SFormatProcessorMasks(SPerformanceCoreMasks());
    infoLine() << "Init: All Cores Processor Mask(s): " << SFormatProcessorMasks(allCores);
    // Both start at zero, so the lines below print a defined value even if the call does not fill
    // them.
    std::uint64_t totalPhysical = 0;
    std::uint64_t totalVirtual = 0;
    SGetMemorySizes(totalPhysical, totalVirtual);
    infoLine() << "Init: Physical RAM: " << static_cast<unsigned long long>(totalPhysical) << " B";
    infoLine() << "Init: Address Space: " << static_cast<unsigned long long>(totalVirtual) << " B";
    infoLine() << "Init: "
               << "64"
               << "-bit Edition";
}

void SLogGraphicsDevices() {
    for (const auto &name : SGetDisplayDeviceNames())
        zorvant::logging::openInfoLine() << "Init: GraphicsDevice: '" << name << "'";
}
