#include "platform/module_code_map.h"

#include "plugin_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dlfcn.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A fault handler reads the slots while the loading thread writes them; it must never put together
// one record's bounds with another's. No record the writer makes holds the address between its two
// spans, but the start of the one and the end of the other would: the only right answer is 0. The
// readers look at every slot, the one being written too; the writer's pattern has a period that
// does not divide the ring's size, so that a slot is rewritten with the other span.
TEST(ModuleCodeMap, AReaderNeverMixesTwoRecords) {
    static char code[1024];
    const auto base = reinterpret_cast<std::uintptr_t>(code);
    const platform::code_span low{base, base + 100};
    const platform::code_span high{base + 200, base + 300};
    const void *between = code + 150;

    constexpr int kReaders = 2;
    constexpr int kLookups = 3000;
    std::atomic<int> readersDone{0};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            for (int i = 0; i < kLookups; ++i) {
                if (platform::module_code_tag(between) != 0) {
                    ++wrongAnswers;
                }
            }
            ++readersDone;
        });
    }
    for (std::size_t i = 0; readersDone.load() < kReaders; ++i) {
        if (i % 3 == 2) {
            platform::record_module_code(high, 52);
        } else {
            platform::record_module_code(low, 51);
        }
    }
    for (std::thread &reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrongAnswers.load(), 0);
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
