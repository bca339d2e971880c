#include "platform/module_code_map.h"

#include "plugin_fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

namespace platform = zorvant::platform;

// Addresses of a buffer of the test's own stand in for a library's code.
alignas(64) char gCode[4096];

std::uintptr_t at(std::size_t offset) { return reinterpret_cast<std::uintptr_t>(gCode) + offset; }

// Whether any page of the span is mapped: a mapping that may not replace one fails there.
bool mapped(platform::code_span span) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (std::uintptr_t address = span.begin / page * page; address < span.end; address += page) {
        void *probe = ::mmap(reinterpret_cast<void *>(address), page, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (probe == MAP_FAILED) {
            if (errno == EEXIST) {
                return true;
            }
            continue;
        }
        ::munmap(probe, page);
    }
    return false;
}

TEST(ModuleCodeMap, AnAddressIsTaggedByTheNewestSpanThatHoldsIt) {
    EXPECT_EQ(platform::module_code_tag(gCode), 0);
    platform::record_module_code({at(0), at(1024)}, 7);
    platform::record_module_code({at(512), at(2048)}, 9);
    platform::record_module_code({at(3000), at(3000)}, 11);
    platform::record_module_code({at(3000), at(3100)}, 0);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(0))), 7);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(511))), 7);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(512))), 9);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(2047))), 9);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(2048))), 0);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(3050))), 0);
    EXPECT_EQ(platform::module_code_tag(nullptr), 0);
}

TEST(ModuleCodeMap, OnlyTheNewestSpansAreKept) {
    platform::record_module_code({at(4000), at(4010)}, 21);
    for (std::size_t i = 0; i < platform::kModuleCodeRanges - 1; ++i) {
        platform::record_module_code({at(0), at(10)}, 22);
    }
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(4005))), 21);
    platform::record_module_code({at(0), at(10)}, 22);
    EXPECT_EQ(platform::module_code_tag(reinterpret_cast<const void *>(at(4005))), 0);
}

// A loaded library's span holds its code; once it is unloaded its addresses can be kept from any
// library loaded later, and the span stays recorded.
TEST(ModuleCodeMap, TheSpanOfAnUnloadedLibraryIsKeptReserved) {
    EXPECT_TRUE(platform::module_code_span(nullptr).empty());
    void *handle = ::dlopen(zrv_test::vst2Fixture("effect").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    void *entry = ::dlsym(handle, "VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    const platform::code_span span = platform::module_code_span(handle);
    ASSERT_FALSE(span.empty());
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(entry), span.begin);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(entry), span.end);
    platform::record_module_code(span, 31);
    EXPECT_EQ(platform::module_code_tag(entry), 31);

    platform::reserve_unloaded_span(span); // still loaded: nothing happens
    ASSERT_EQ(::dlclose(handle), 0);
    EXPECT_FALSE(mapped(span));
    platform::reserve_unloaded_span(span);
    EXPECT_TRUE(mapped(span));
    EXPECT_EQ(platform::module_code_tag(entry), 31);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = span.begin / page * page;
    ::munmap(reinterpret_cast<void *>(begin), (span.end + page - 1) / page * page - begin);
}

} // namespace
