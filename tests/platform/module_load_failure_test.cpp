#include "platform/module_load_failure.h"

#include "platform/dynamic_module.h"
#include "plugin_fixtures.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/resource.h>
#include <unistd.h>

#include "support/address_space_limit.h"
#include "support/test_folder.h"

#include <filesystem>
#include <string>

using zorvant::platform::DynamicModule;
using zorvant::platform::is_machine_load_failure;
using zorvant::platform::is_mapping_refusal;

// Texts the loader gives, as glibc writes them.
TEST(ModuleLoadFailure, TellsTheMachinesFailuresFromTheModules) {
    const struct {
        const char *text;
        bool machine;
    } cases[] = {
        {"/p/a.so: cannot open shared object file: Permission denied", true},
        {"/p/a.so: cannot open shared object file: Operation not permitted", true},
        {"libdep.so: cannot open shared object file: No such file or directory", true},
        {"/p/a.so: cannot open shared object file: Too many open files", true},
        {"/p/a.so: cannot open shared object file: Too many open files in system", true},
        {"/p/a.so: cannot create shared object descriptor: Cannot allocate memory", true},
        {"/p/a.so: failed to map segment from shared object", true},
        {"/p/a.so: cannot map zero-fill pages", true},
        {"/p/a.so: cannot allocate memory in static TLS block", true},
        {"/p/a.so: invalid ELF header", false},
        {"/p/a.so: file too short", false},
        {"/p/a.so: wrong ELF class: ELFCLASS32", false},
        {"/p/a.so: undefined symbol: _ZN4Gain7processEv", false},
        {"/p/a.so: cannot open shared object file: Is a directory", false},
        {"Permission denied", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_machine_load_failure(c.text), c.machine) << c.text;
}

// The real loader's texts: a module whose library is missing, one the process has no descriptor left
// for, and a file that is no library.
TEST(ModuleLoadFailure, ReadsTheLoadersOwnTexts) {
    DynamicModule module;
    ASSERT_FALSE(module.open(zrv_test::fixturesDir() / "vst2-needs-library" / "zrv-vst2-needslib.so"));
    EXPECT_NE(module.error().find("libzrv-needed.so"), std::string::npos) << module.error();
    EXPECT_TRUE(is_machine_load_failure(module.error())) << module.error();

    // A copy of its own, so that no earlier load of the module in this process answers for it.
    const std::filesystem::path copy = zorvant::testing::FreshTestFolder() / "effect.so";
    std::filesystem::copy_file(zrv_test::vst2Fixture("effect"), copy);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor becomes the limit: the loader's open of the file fails.
    const int next = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(next, 0);
    ::close(next);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool opened = module.open(copy);
    const std::string error = module.error();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_FALSE(opened);
    EXPECT_NE(error.find("Too many open files"), std::string::npos) << error;
    EXPECT_TRUE(is_machine_load_failure(error)) << error;

    EXPECT_FALSE(module.open(std::filesystem::path(ZRV_TEST_SOURCE_DIR) / "tests" / "platform" / "CMakeLists.txt"));
    EXPECT_FALSE(is_machine_load_failure(module.error())) << module.error();
}

// Plug-in code may set another language for the process (setlocale, as toolkits do at start-up) or
// for the loading thread (uselocale), and the loader and the system would then speak it: their texts
// are still read in the "C" locale, so that a missing library and a refused mapping stay the
// machine's doing. In a child, whose address space is too small for the large module's 256 MiB.
TEST(ModuleLoadFailure, TheLoadersTextsAreReadInTheCLocaleWhateverLocalePluginCodeSet) {
    const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (german == static_cast<locale_t>(nullptr)) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    const std::string translated = ::strerror_l(ENOENT, german);
    ::freelocale(german);
    if (translated == "No such file or directory") {
        GTEST_SKIP() << "the German locale has no messages of the C library";
    }
    for (const std::string how : {"setlocale", "uselocale"}) {
        SCOPED_TRACE(how);
        const std::string answer = zorvant::testing::RunWithLimitedAddressSpace(
            [&] {
                if (how == "setlocale") {
                    std::setlocale(LC_ALL, "de_DE.UTF-8");
                } else {
                    ::uselocale(::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr)));
                }
                std::string answer;
                DynamicModule module;
                if (module.open(zrv_test::fixturesDir() / "vst2-needs-library" / "zrv-vst2-needslib.so")) {
                    return std::string("the module without its library loaded");
                }
                answer += "missing: " + module.error() + (is_machine_load_failure(module.error()) ? " (machine)" : "");
                if (zorvant::testing::kAddressSpaceLimited) {
                    if (module.open(zrv_test::vst2Fixture("large"))) {
                        return std::string("the large module loaded");
                    }
                    answer += "; refused: " + module.error() +
                              (is_machine_load_failure(module.error()) ? " (machine)" : "") +
                              (is_mapping_refusal(module.error()) ? " (refusal)" : "");
                }
                return answer;
            },
            std::size_t(128) << 20);
        EXPECT_NE(answer.find("libzrv-needed.so: cannot open shared object file: No such file or directory (machine)"),
                  std::string::npos)
            << answer;
        if (zorvant::testing::kAddressSpaceLimited) {
            EXPECT_NE(answer.find("failed to map segment from shared object (machine) (refusal)"), std::string::npos)
                << answer;
        }
    }
}
