#include "platform/code_on_stack.h"

#include "platform/module_code_map.h"

#include <execinfo.h>

namespace zorvant::platform {

std::int64_t module_code_tag_on_stack() noexcept {
    // Deep enough for the frames of an exit and its handlers over a plug-in's own.
    void *frames[128];
    const int count = ::backtrace(frames, 128);
    for (int frame = 0; frame < count; ++frame) {
        // A return address follows its call, which may be the last instruction of the code.
        const std::int64_t tag = module_code_tag(static_cast<const char *>(frames[frame]) - 1);
        if (tag > 0) {
            return tag;
        }
    }
    return 0;
}

} // namespace zorvant::platform
