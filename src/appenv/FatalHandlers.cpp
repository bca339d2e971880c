#include "appenv/FatalHandlers.h"

#include "appenv/Messages.h"
#include "appenv/ThreadState.h"
#include "diagnostics/fault_line.h"
#include "shared/base/FatalExit.h"
#include "shared/system/SystemRegistry.h"
#include "streams/AUsageDataWriter.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Each block's first 8 bytes point to the next one.
void *gEmergencyMemory = nullptr;

constexpr std::size_t kEmergencyBlockSizes[] = {120, 2040, 65500, 1047552};
constexpr std::size_t kEmergencyBytesPerSize = 2621440;

} // namespace

void SReserveEmergencyMemory() {
    for (const std::size_t size : kEmergencyBlockSizes) {
        const std::size_t count = kEmergencyBytesPerSize / size;
        for (std::size_t i = 0; i < count; ++i) {
            void *block = std::malloc(size);
            // The reserve need not be complete; a refused block is simply not kept.
            if (!block)
                break;
            *static_cast<void **>(block) = gEmergencyMemory;
            gEmergencyMemory = block;
        }
    }
}

void SReleaseEmergencyMemory() {
    while (gEmergencyMemory) {
        void *next = *static_cast<void **>(gEmergencyMemory);
        std::free(gEmergencyMemory);
        gEmergencyMemory = next;
    }
}

std::size_t SEmergencyMemoryBlockCount() {
    std::size_t count = 0;
    for (void *block = gEmergencyMemory; block; block = *static_cast<void **>(block))
        ++count;
    return count;
}

void SAbortWithMessage(std::u16string_view message) {
    SReleaseEmergencyMemory();
    const std::uint32_t state = SThreadState();
    if (state == kMainThreadState || (state & kFrameworkThreadBit) != 0) {
        SSendUsageDataText(SMakeAbortEvent(message));
        SLogMemoryUsage();
    }
    FatalError(message);
}

void GTerminateHandler() {
    // Through the fault log, as FatalError's own line: an exception may leave a plug-in thread while
    // exit destroys the loggers.
    zorvant::logging::FaultLine(zorvant::logging::kError, "default") << "FatalError: Uncaught exception";
    FatalError(u"GTerminateHandler");
}

void SOutOfMemoryNewHandler() { SFatalOutOfMemory(); }
