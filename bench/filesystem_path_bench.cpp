// The path type sits under every set of paths and every file operation: hashing, comparing and
// normalising must stay cheap, and the virtual-root test must cost a real path no more than one
// root-name extraction.

#include "shared/filesystem/operations.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/vfs_dispatch.h"

#include <benchmark/benchmark.h>

namespace fs = zorvant::filesystem;

namespace {

const fs::path &samplePath() {
    static const fs::path sample = fs::u8path("/home/user/Music/Plug-Ins/VST3/Vendor/Some Instrument.vst3/Contents/");
    return sample;
}

void BM_HashValue(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(fs::hash_value(samplePath()));
    }
}
BENCHMARK(BM_HashValue);

void BM_Compare(benchmark::State &state) {
    const fs::path other = fs::u8path("/home/user/Music/Plug-Ins/VST3/Vendor/Some Instrument.vst3/Contents");
    for (auto _ : state) {
        benchmark::DoNotOptimize(samplePath().compare(other));
    }
}
BENCHMARK(BM_Compare);

void BM_NativeForm(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(fs::native_form(samplePath()));
    }
}
BENCHMARK(BM_NativeForm);

void BM_DispatchOfARealPath(benchmark::State &state) {
    std::error_code ec;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fs::detail::vfs_status(samplePath(), ec));
    }
}
BENCHMARK(BM_DispatchOfARealPath);

void BM_StatusOfTheCurrentFolder(benchmark::State &state) {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fs::status(here, ec));
    }
}
BENCHMARK(BM_StatusOfTheCurrentFolder);

} // namespace
