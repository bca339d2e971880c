/*
 * Turns a set of part bits into readable text by walking a fixed table of bits and names, cutting
 * the text where the caller's buffer ends.
 */
#include "platform/process_state_parts.h"

namespace zorvant::platform {

std::size_t process_state_part_names(std::uint32_t parts, char *buffer, std::size_t size) noexcept {
    // The rows set the order of the text, not the bit values: kDescriptors is bit 13 but follows
    // kCapabilities, bit 16. A bit without a row adds nothing.
    static constexpr struct {
        std::uint32_t part;
        const char *name;
    } kNames[] = {{kSignalDispositions, "signal dispositions"},
                  {kSignalMask, "signal mask"},
                  {kAlternateSignalStack, "alternate signal stack"},
                  {kIntervalTimers, "interval timers"},
                  {kResourceLimits, "resource limits"},
                  {kUmask, "umask"},
                  {kWorkingFolder, "working folder"},
                  {kLocale, "locale"},
                  {kTerminateHandler, "terminate handler"},
                  {kNewHandler, "new handler"},
                  {kParentDeathSignal, "parent-death signal"},
                  {kDumpableFlag, "dumpable flag"},
                  {kCredentials, "user and group ids"},
                  {kFileSystemIds, "file-system ids"},
                  {kGroups, "supplementary groups"},
                  {kCapabilities, "capabilities"},
                  {kDescriptors, "descriptors"},
                  {kMountNamespace, "mount namespace"},
                  {kUserNamespace, "user namespace"},
                  {kRootFolder, "root folder"}};
    // Without room for even the terminator, the buffer is not touched.
    if (size == 0) {
        return 0;
    }
    std::size_t length = 0;
    // Keeps one byte free for the terminator: with size 8, "umask" and ", " fill seven, and the
    // next name adds nothing.
    const auto append = [&](const char *text) {
        for (; *text != '\0' && length + 1 < size; ++text) {
            buffer[length++] = *text;
        }
    };
    for (const auto &entry : kNames) {
        if ((parts & entry.part) == 0) {
            continue;
        }
        if (length != 0) {
            append(", ");
        }
        append(entry.name);
    }
    // In bounds, as length stays below size; no parts give an empty text.
    buffer[length] = '\0';
    return length;
}

} // namespace zorvant::platform
