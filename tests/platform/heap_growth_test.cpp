#include "platform/heap_growth.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>
#include <string>

// Unused in sanitizer builds, whose allocator has no brk heap to look at.
namespace {

// The system's setting for transparent huge pages: the word in brackets.
[[maybe_unused]] std::string TransparentHugePageMode() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(file, text);
    const auto open = text.find('['), close = text.find(']');
    return open == std::string::npos || close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

// Whether the kernel would back a part of the heap with huge pages, from the heap's entries in smaps
// (the advised part is a mapping of its own).
[[maybe_unused]] bool HeapIsEligibleForHugePages() {
    std::ifstream smaps("/proc/self/smaps");
    bool inHeap = false;
    for (std::string line; std::getline(smaps, line);) {
        if (line.find('-') < line.find(' ') && line.find(' ') != std::string::npos)
            inHeap = line.find(" [heap]") != std::string::npos; // the first line of a mapping
        else if (inHeap && line.rfind("THPeligible:", 0) == 0 && line.find('1') != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(HeapGrowth, TheHeapHasGrownByAWholeStepBeforeAnythingTouchesIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator has no brk heap";
#else
    const bool advised = zorvant::platform::grow_heap_in_large_steps();
    // The step is free at the heap's top, ready for the allocations that follow.
    EXPECT_GE(mallinfo2().keepcost, zorvant::platform::kHeapGrowthStep);
    const std::string mode = TransparentHugePageMode();
    if (mode == "madvise" || mode == "always") {
        EXPECT_TRUE(advised);
        EXPECT_TRUE(HeapIsEligibleForHugePages());
    }
#endif
}
