#pragma once
// Where the build puts the test plug-in modules, and the smallest host a test needs to call them.

#include "platform/vst2_abi.h"

#include <cstdint>
#include <filesystem>

namespace zrv_test {

inline std::filesystem::path fixturesDir() { return std::filesystem::path(ZRV_TEST_BINARY_DIR) / "fixtures"; }

inline std::filesystem::path vst2Fixture(const char *name) {
    return fixturesDir() / "vst2" / (std::string("zrv-vst2-") + name + ".so");
}

inline std::filesystem::path vst3Bundle(const char *name) {
    return fixturesDir() / "vst3" / (std::string(name) + ".vst3");
}

inline std::filesystem::path vst3Module(const char *bundle, const char *module) {
    return vst3Bundle(bundle) / "Contents" / "x86_64-linux" / (std::string(module) + ".so");
}

// The id a shell plug-in learns through audioMasterCurrentId while it is being created.
inline std::intptr_t &currentPluginId() {
    static std::intptr_t id = 0;
    return id;
}

inline std::intptr_t testHost(zorvant::vst2::AEffect *, std::int32_t opcode, std::int32_t, std::intptr_t, void *,
                              float) {
    switch (opcode) {
    case zorvant::vst2::audioMasterVersion:
        return zorvant::vst2::kVstVersion;
    case zorvant::vst2::audioMasterCurrentId:
        return currentPluginId();
    default:
        return 0;
    }
}

} // namespace zrv_test
