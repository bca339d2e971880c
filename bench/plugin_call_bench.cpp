// Every call into plug-in code (a module's load, its entry, each dispatcher opcode, each factory query,
// its unload) goes through callPluginCode, which puts back the process state the scanner depends on.
// A shell module of thousands of sub-plug-ins makes tens of thousands of such calls in one check, so
// what a call costs inside a check (the state noted once for the check) matters next to the call
// itself; outside a check each call notes the state anew.

#include "platform/interval_timers.h"
#include "platform/process_state_guard.h"
#include "scanner/module_check_scope.h"
#include "scanner/plugin_call.h"

#include <benchmark/benchmark.h>

static void BM_ProcessStateNotedAndCompared(benchmark::State &state) {
    for (auto _ : state) {
        zorvant::platform::interval_timers timers;
        zorvant::platform::process_state_guard guard;
        benchmark::DoNotOptimize(guard.restore(timers));
    }
}
BENCHMARK(BM_ProcessStateNotedAndCompared);

static void BM_CallPluginCodeInACheck(benchmark::State &state) {
    const NPlugins::TModuleCheckScope checking(1, 0);
    int value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(zorvant::plugins::callPluginCode([&] { return ++value; }));
}
BENCHMARK(BM_CallPluginCodeInACheck);

static void BM_CallPluginCodeOutsideACheck(benchmark::State &state) {
    int value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(zorvant::plugins::callPluginCode([&] { return ++value; }));
}
BENCHMARK(BM_CallPluginCodeOutsideACheck);
