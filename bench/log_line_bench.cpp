// Log statements sit on every step of a scan: a disabled line must cost next to nothing, and an active
// one a single allocation for its record plus the copy at emission.

#include "diagnostics/log_config.h"
#include "diagnostics/log_line.h"

#include <benchmark/benchmark.h>

#include <sstream>

using namespace zorvant::logging;

static void BM_DisabledLine(benchmark::State &state) {
    for (auto _ : state)
        makeLogLine(kSpdlogDebug, "bench.never-configured") << "VST3: " << 42 << " modules in " << 1.5f;
}
BENCHMARK(BM_DisabledLine);

static void BM_ActiveLineIntoStream(benchmark::State &state) {
    std::ostringstream stream;
    configureLogger(
        "bench.stream",
        {{kStream, static_cast<std::ostream *>(&stream)}, {kUseMainFile, false}, {kPattern, std::string("%v")}});
    for (auto _ : state) {
        makeLogLine(kSpdlogInfo, "bench.stream") << "VST3: " << 42 << " modules in " << 1.5f;
        if (stream.tellp() > (1 << 20))
            stream.str({});
    }
    configureLogger("bench.stream", {{kLevel, static_cast<int32_t>(kOff)}});
}
BENCHMARK(BM_ActiveLineIntoStream);
