/*
 * Answers every registry read with nothing found and takes the machine facts from the platform
 * helpers instead. The hardware model is put together from two calls of SGetOemInformation, one
 * for the vendor and one for the product. The one piece of shared state is the acceptance-test
 * query, a function pointer that one function stores and another calls.
 */
#include "shared/system/SystemRegistry.h"

#include "diagnostics/log_line.h"
#include "platform/proc_info.h"
#include "shared/base/SFormat.h"
#include "shared/system/ProcessInformation.h"

namespace {

// Null until SSetIsAcceptanceTestRunQuery stores a query, and null counts as an ordinary run.
// Access takes no lock, so set it before other threads ask.
TIsAcceptanceTestRunQuery gIsAcceptanceTestRun = nullptr;

TString Utf8(const std::string &text) { return TString::FromUtf8(text); }

} // namespace

std::optional<TString> SReadRegistryString(const TString &, const TString &) { return std::nullopt; }

std::optional<std::uint32_t> SReadRegistryDword(TRegistryKey, const TString &, const TString &) { return std::nullopt; }

std::uint32_t SCountRegistrySubkeys(const TString &) { return 0; }

void SCloseRegistryKey(TRegistryKey) {}

std::uint32_t SCountProcessorKeys() { return zorvant::platform::online_processor_count(); }

TString SGetOemInformation(const TString &valueName) {
    if (valueName == "Manufacturer") {
        return Utf8(zorvant::platform::read_first_line("/sys/class/dmi/id/sys_vendor"));
    }
    if (valueName == "Model") {
        return Utf8(zorvant::platform::read_first_line("/sys/class/dmi/id/product_name"));
    }
    return TString();
}

TString SGetHardwareModel() {
    return SHardwareModelText(SGetOemInformation(TString("Manufacturer")), SGetOemInformation(TString("Model")));
}

TString SHardwareModelText(const TString &manufacturer, const TString &model) {
    // With only one part known the join leaves a stray blank at one end: "A" and "" give "A ",
    // trimmed to "A".
    return (manufacturer + " " + model).Trim();
}

TString SGetProcessorName() { return Utf8(zorvant::platform::processor_model_name()); }

std::vector<TString> SGetDisplayDeviceNames() { return {}; }

void SLogMemoryUsage() {
    std::uint64_t workingSet = 0;
    std::uint64_t usedVirtual = 0;
    std::uint64_t privateBytes = 0;
    SGetMemoryUsage(workingSet, usedVirtual, privateBytes);
    zorvant::logging::openInfoLine() << "MemoryUsage: V: " << SFormatByteSize(usedVirtual).View()
                                     << ", R: " << SFormatByteSize(workingSet).View()
                                     << ", P: " << SFormatByteSize(privateBytes).View();
}

bool SMemoryChangedSignificantly(std::uint64_t value, std::uint64_t reference) {
    const double v = static_cast<double>(value);
    const double r = static_cast<double>(reference);
    // Both bounds are exclusive: against 1000, 900 and 1100 are unchanged while 899 and 1101 are
    // changed. With a reference of 0, every value but 0 counts as changed.
    return v > r * 1.1 || v < r * 0.9;
}

void SSetIsAcceptanceTestRunQuery(TIsAcceptanceTestRunQuery isAcceptanceTestRun) {
    gIsAcceptanceTestRun = isAcceptanceTestRun;
}

bool SIsNotAcceptanceTestRun() { return gIsAcceptanceTestRun == nullptr || !gIsAcceptanceTestRun(); }
