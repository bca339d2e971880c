#include "platform/module_code_map.h"

#include "platform/loaded_module_code.h"

#include "mapped_pages.h"
#include "plugin_fixtures.h"
#include "support/address_space_limit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace platform = zorvant::platform;
using zrv_test::anyPageMapped;
using zrv_test::freeSpans;

// Addresses of a buffer of the test's own stand in for a library's code.
alignas(64) char gCode[4096];

std::uintptr_t at(std::size_t offset) { return reinterpret_cast<std::uintptr_t>(gCode) + offset; }
const void *address(std::uintptr_t at) { return reinterpret_cast<const void *>(at); }

// Leaves no reservation of a test to the next one.
class ModuleCodeReservations : public ::testing::Test {
protected:
    void TearDown() override { platform::release_oldest_reservations(platform::kModuleCodeRanges); }
};

TEST(ModuleCodeMap, AnAddressIsTaggedByTheNewestSpanThatHoldsIt) {
    // Addresses no other test records.
    alignas(64) static char code[4096];
    const auto at = [](std::size_t offset) { return reinterpret_cast<std::uintptr_t>(code) + offset; };
    EXPECT_EQ(platform::module_code_tag(code), 0);
    EXPECT_NE(platform::record_module_code({at(0), at(1024)}, 7), 0u);
    EXPECT_NE(platform::record_module_code({at(512), at(2048)}, 9), 0u);
    EXPECT_EQ(platform::record_module_code({at(3000), at(3000)}, 11), 0u);
    EXPECT_EQ(platform::record_module_code({at(3000), at(3100)}, 0), 0u);
    EXPECT_EQ(platform::record_module_code({at(3000), at(3100)}, -4), 0u);
    const struct {
        std::size_t offset;
        std::int64_t tag;
    } cases[] = {{0, 7}, {511, 7}, {512, 9}, {2047, 9}, {2048, 0}, {3050, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(platform::module_code_tag(address(at(c.offset))), c.tag) << c.offset;
    }
    EXPECT_EQ(platform::module_code_tag(nullptr), 0);
}

// Code that may run in any module's calls, recorded over a span that named a module, names nobody;
// a module recorded there later is named again.
TEST(ModuleCodeMap, ASpanOfNoModulesCodeHidesTheOlderRecords) {
    platform::record_module_code({at(2100), at(2300)}, 12);
    platform::record_no_module_code({at(2200), at(2300)});
    EXPECT_EQ(platform::module_code_tag(address(at(2150))), 12);
    EXPECT_EQ(platform::module_code_tag(address(at(2250))), 0);
    platform::record_module_code({at(2100), at(2300)}, 13);
    EXPECT_EQ(platform::module_code_tag(address(at(2250))), 13);
}

TEST(ModuleCodeMap, OnlyTheNewestSpansAreKept) {
    platform::record_module_code({at(4000), at(4010)}, 21);
    for (std::size_t i = 0; i < platform::kModuleCodeRanges - 1; ++i) {
        platform::record_module_code({at(0), at(10)}, 22);
    }
    EXPECT_EQ(platform::module_code_tag(address(at(4005))), 21);
    platform::record_module_code({at(0), at(10)}, 22);
    EXPECT_EQ(platform::module_code_tag(address(at(4005))), 0);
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
TEST_F(ModuleCodeReservations, TheSpanOfAnUnloadedLibraryIsKeptReserved) {
    EXPECT_TRUE(platform::module_code_span(nullptr).empty());
    void *handle = ::dlopen(zrv_test::vst2Fixture("effect").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    void *entry = ::dlsym(handle, "VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    const platform::code_span span = platform::module_code_span(handle);
    ASSERT_FALSE(span.empty());
    EXPECT_GE(reinterpret_cast<std::uintptr_t>(entry), span.begin);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(entry), span.end);
    const std::uint64_t record = platform::record_module_code(span, 31);
    EXPECT_EQ(platform::module_code_tag(entry), 31);

    EXPECT_EQ(platform::reserve_unloaded_code(record), platform::code_reservation::still_mapped);
    ASSERT_EQ(::dlclose(handle), 0);
    EXPECT_FALSE(anyPageMapped(span));
    EXPECT_EQ(platform::reserve_unloaded_code(record), platform::code_reservation::reserved);
    EXPECT_TRUE(anyPageMapped(span));
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
    EXPECT_EQ(platform::reserve_unloaded_code(record), platform::code_reservation::reserved);
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
    EXPECT_EQ(platform::module_code_tag(entry), 31);
}

TEST_F(ModuleCodeReservations, TheOldestReservationsAreGivenBackFirstAndTheirRecordsStay) {
    const std::vector<platform::code_span> spans = freeSpans(3, 4 * zrv_test::pageSize());
    ASSERT_EQ(spans.size(), 3u);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        ASSERT_EQ(platform::reserve_unloaded_code(platform::record_module_code(spans[i], 61 + std::int64_t(i))),
                  platform::code_reservation::reserved);
    }
    EXPECT_EQ(platform::reserved_code_spans(), 3u);

    EXPECT_EQ(platform::release_oldest_reservations(1), 1u);
    EXPECT_FALSE(anyPageMapped(spans[0]));
    EXPECT_TRUE(anyPageMapped(spans[1]));
    EXPECT_TRUE(anyPageMapped(spans[2]));
    EXPECT_EQ(platform::release_oldest_reservations(5), 2u);
    EXPECT_FALSE(anyPageMapped(spans[1]));
    EXPECT_FALSE(anyPageMapped(spans[2]));
    EXPECT_EQ(platform::release_oldest_reservations(5), 0u);
    EXPECT_EQ(platform::reserved_code_spans(), 0u);
    EXPECT_EQ(platform::module_code_tag(address(spans[0].begin)), 61);
    EXPECT_EQ(platform::module_code_tag(address(spans[2].end - 1)), 63);
}

// Past the ring's size a record no longer names its module, and its reservation goes with it; a
// record that is gone cannot be reserved.
TEST_F(ModuleCodeReservations, AReservationGoesWithItsRecordWhenTheRingOverwritesIt) {
    const std::vector<platform::code_span> spans = freeSpans(2, 2 * zrv_test::pageSize());
    ASSERT_EQ(spans.size(), 2u);
    const platform::code_span kept = spans[0];
    const platform::code_span late = spans[1];
    const std::uint64_t keptRecord = platform::record_module_code(kept, 71);
    const std::uint64_t lateRecord = platform::record_module_code(late, 72);
    ASSERT_EQ(platform::reserve_unloaded_code(keptRecord), platform::code_reservation::reserved);

    for (std::size_t i = 0; i < platform::kModuleCodeRanges - 2; ++i) {
        platform::record_module_code({at(0), at(10)}, 73);
    }
    EXPECT_TRUE(anyPageMapped(kept));
    EXPECT_EQ(platform::module_code_tag(address(kept.begin)), 71);
    platform::record_module_code({at(0), at(10)}, 73);
    EXPECT_FALSE(anyPageMapped(kept));
    EXPECT_EQ(platform::module_code_tag(address(kept.begin)), 0);
    EXPECT_EQ(platform::reserved_code_spans(), 0u);

    platform::record_module_code({at(0), at(10)}, 73);
    EXPECT_EQ(platform::reserve_unloaded_code(lateRecord), platform::code_reservation::not_reserved);
    EXPECT_FALSE(anyPageMapped(late));
    EXPECT_EQ(platform::reserve_unloaded_code(0), platform::code_reservation::not_reserved);
}

// Of a record with its code given, only the code is reserved after the unload, and from then on only
// the code names the module. A record of data alone reserves nothing and names nobody after it.
TEST_F(ModuleCodeReservations, OnlyTheCodeOfARecordIsKeptAfterTheUnload) {
    const std::vector<platform::code_span> spans = freeSpans(2, 4 * zrv_test::pageSize());
    ASSERT_EQ(spans.size(), 2u);
    const std::uintptr_t page = zrv_test::pageSize();
    const platform::code_span span = spans[0];
    const platform::code_span code{span.begin + page, span.begin + 2 * page};
    const std::uint64_t record = platform::record_module_code(span, 65, code);
    EXPECT_EQ(platform::module_code_tag(address(span.begin)), 65);
    EXPECT_EQ(platform::module_code_tag(address(span.end - 1)), 65);

    ASSERT_EQ(platform::reserve_unloaded_code(record), platform::code_reservation::reserved);
    EXPECT_TRUE(anyPageMapped(code));
    EXPECT_FALSE(anyPageMapped({span.begin, code.begin}));
    EXPECT_FALSE(anyPageMapped({code.end, span.end}));
    EXPECT_EQ(platform::module_code_tag(address(code.begin)), 65);
    EXPECT_EQ(platform::module_code_tag(address(code.end - 1)), 65);
    // Older records of other tests may name these addresses.
    EXPECT_NE(platform::module_code_tag(address(span.begin)), 65);
    EXPECT_NE(platform::module_code_tag(address(code.end)), 65);

    const std::uint64_t data = platform::record_module_code(spans[1], 66, {});
    EXPECT_EQ(platform::module_code_tag(address(spans[1].begin)), 66);
    EXPECT_EQ(platform::reserve_unloaded_code(data), platform::code_reservation::not_reserved);
    EXPECT_FALSE(anyPageMapped(spans[1]));
    EXPECT_NE(platform::module_code_tag(address(spans[1].begin)), 66);
    EXPECT_EQ(platform::reserved_code_spans(), 1u);
}

// A record's data is kept only with its code, as whole pages, and given back with it; the pages
// between them stay free, and the data names nobody.
TEST_F(ModuleCodeReservations, TheDataOfARecordIsKeptOnlyWithItsCodeAndGivenBackWithIt) {
    const std::uintptr_t page = zrv_test::pageSize();
    const std::vector<platform::code_span> spans = freeSpans(1, 6 * page);
    ASSERT_EQ(spans.size(), 1u);
    const platform::code_span span = spans[0];
    const platform::code_span code{span.begin + page, span.begin + 2 * page};
    const platform::code_span data{span.begin + 3 * page + 8, span.begin + 5 * page - 8};
    const platform::code_span pages{span.begin + 3 * page, span.begin + 5 * page};
    const std::uint64_t record = platform::record_module_code(span, 67, code, data);

    EXPECT_EQ(platform::reserve_unloaded_data(record), platform::code_reservation::not_reserved);
    EXPECT_FALSE(anyPageMapped(span));
    ASSERT_EQ(platform::reserve_unloaded_code(record), platform::code_reservation::reserved);
    EXPECT_EQ(platform::reserve_unloaded_data(record), platform::code_reservation::reserved);
    EXPECT_EQ(platform::reserve_unloaded_data(record), platform::code_reservation::reserved);
    EXPECT_EQ(platform::reserved_data_spans(), 1u);
    EXPECT_TRUE(anyPageMapped({pages.begin, pages.begin + 1}));
    EXPECT_TRUE(anyPageMapped({pages.end - 1, pages.end}));
    EXPECT_FALSE(anyPageMapped({code.end, pages.begin}));
    EXPECT_FALSE(anyPageMapped({pages.end, span.end}));
    EXPECT_NE(platform::module_code_tag(address(data.begin)), 67);
    EXPECT_EQ(platform::module_code_tag(address(code.begin)), 67);

    EXPECT_EQ(platform::release_oldest_reservations(1), 1u);
    EXPECT_FALSE(anyPageMapped(span));
    EXPECT_EQ(platform::reserved_code_spans(), 0u);
    EXPECT_EQ(platform::reserved_data_spans(), 0u);

    // Where something else took the data's addresses, nothing is reserved there.
    const std::uint64_t again = platform::record_module_code(span, 68, code, data);
    ASSERT_EQ(platform::reserve_unloaded_code(again), platform::code_reservation::reserved);
    void *taken = ::mmap(reinterpret_cast<void *>(pages.begin + page), page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ASSERT_NE(taken, MAP_FAILED);
    EXPECT_EQ(platform::reserve_unloaded_data(again), platform::code_reservation::still_mapped);
    EXPECT_EQ(platform::reserved_data_spans(), 0u);
    ::munmap(taken, page);
}

int gKeepAsked = 0;

bool keepTag92(std::int64_t tag) noexcept {
    ++gKeepAsked;
    return tag == 92;
}

// The data of the tags no longer kept is given back, their code stays; the question is asked once
// for each run of records of one tag (a library and the objects its load brought in).
TEST_F(ModuleCodeReservations, TheDataOfTheTagsNoLongerKeptIsGivenBack) {
    const std::uintptr_t page = zrv_test::pageSize();
    const std::vector<platform::code_span> spans = freeSpans(3, 2 * page);
    ASSERT_EQ(spans.size(), 3u);
    const std::int64_t tags[] = {91, 91, 92};
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const platform::code_span code{spans[i].begin, spans[i].begin + page};
        const platform::code_span data{spans[i].begin + page, spans[i].end};
        const std::uint64_t record = platform::record_module_code(spans[i], tags[i], code, data);
        ASSERT_EQ(platform::reserve_unloaded_code(record), platform::code_reservation::reserved);
        ASSERT_EQ(platform::reserve_unloaded_data(record), platform::code_reservation::reserved);
    }
    gKeepAsked = 0;
    EXPECT_EQ(platform::release_unloaded_data(&keepTag92), 2u);
    EXPECT_EQ(gKeepAsked, 2);
    EXPECT_FALSE(anyPageMapped({spans[0].begin + page, spans[0].end}));
    EXPECT_FALSE(anyPageMapped({spans[1].begin + page, spans[1].end}));
    EXPECT_TRUE(anyPageMapped({spans[2].begin + page, spans[2].end}));
    EXPECT_EQ(platform::reserved_code_spans(), 3u);
    EXPECT_EQ(platform::reserved_data_spans(), 1u);
}

// Under an address-space limit a data reservation that finds no room gives back older reservations,
// never its own record's code: data too large for the room left is not reserved, and the code stays.
TEST_F(ModuleCodeReservations, DataThatFindsNoRoomGivesBackOlderReservationsButNotItsOwnCode) {
    if (!zorvant::testing::kAddressSpaceLimited) {
        GTEST_SKIP() << "the sanitizers' shadow memory leaves no address-space limit to run into";
    }
    constexpr std::uintptr_t kMiB = std::uintptr_t(1) << 20;
    // Found before the limit, which leaves no room to look for them.
    const std::vector<platform::code_span> spans = freeSpans(3, 200 * kMiB);
    ASSERT_EQ(spans.size(), 3u);
    const std::string answer = zorvant::testing::RunWithLimitedAddressSpace(
        [&] {
            const std::uintptr_t page = zrv_test::pageSize();
            const auto reserve = [&](std::size_t i, std::uintptr_t codeSize, std::uintptr_t dataSize) {
                const platform::code_span code{spans[i].begin, spans[i].begin + codeSize};
                const platform::code_span data{code.end, code.end + dataSize};
                const std::uint64_t record = platform::record_module_code(spans[i], 101 + std::int64_t(i), code, data);
                std::string result = platform::reserve_unloaded_code(record) == platform::code_reservation::reserved
                                         ? "code"
                                         : "no code";
                if (dataSize > 0) {
                    result += platform::reserve_unloaded_data(record) == platform::code_reservation::reserved
                                  ? " data"
                                  : " no data";
                }
                return result;
            };
            std::string result = reserve(0, 40 * kMiB, 0);
            result += ", " + reserve(1, page, 40 * kMiB);
            result += " (" + std::to_string(platform::reserved_code_spans()) + " " +
                      std::to_string(platform::reserved_data_spans()) + ")";
            result += ", " + reserve(2, page, 100 * kMiB);
            result += " (" + std::to_string(platform::reserved_code_spans()) + " " +
                      std::to_string(platform::reserved_data_spans()) + ")";
            result += anyPageMapped(spans[0]) ? ", first held" : ", first given back";
            return result;
        },
        64 * kMiB);
    EXPECT_EQ(answer, "code, code data (1 1), code no data (1 0), first given back");
}

} // namespace
