#pragma once
// Whole scans under an address-space limit (prlimit --as), as the tests of what unloaded modules keep
// reserved run them: the limit is set a little above what a scan with one large module (256 MiB of
// zero-filled data, whose entry traces "vm <bytes>") takes.

#include "scanner_run_support.h"
#include "support/address_space_limit.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scantest {

inline constexpr const char *kPrlimit = "/usr/bin/prlimit";

// Why no scan can run under an address-space limit here; empty where one can.
inline std::string whyNoAddressSpaceLimit() {
    if (!zorvant::testing::kAddressSpaceLimited) {
        return "the sanitizers' shadow memory leaves no address-space limit to run into";
    }
    return std::filesystem::exists(kPrlimit) ? "" : "no prlimit to start the scanner under a limit";
}

// The sizes of the address space the large module's entries traced, in their order.
inline std::vector<std::uint64_t> tracedAddressSpaces(const std::vector<std::string> &traceLines) {
    std::vector<std::uint64_t> sizes;
    for (const std::string &line : traceLines)
        if (line.rfind("vm ", 0) == 0)
            sizes.push_back(std::stoull(line.substr(3)));
    return sizes;
}

// A verbose scan of the library in the folder, under the limit.
inline RunResult scanUnderAddressSpaceLimit(std::uint64_t limit, const std::filesystem::path &database,
                                            const std::vector<std::string> &arguments,
                                            const std::filesystem::path &folder,
                                            const std::vector<std::string> &environment = {}) {
    std::vector<std::string> all{
        kPrlimit, "--as=" + std::to_string(limit), "--", scannerPath(), "--db", database.string(), "--verbose"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(all, folder, std::chrono::seconds(60), environment);
}

} // namespace scantest
