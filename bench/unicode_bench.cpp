// Speed of the conversions every log line and TString takes, and of the natural order that the
// "cmp_logical" collation runs for each comparison of a sort.
#include "shared/string/case_mapping.h"
#include "shared/string/utf_conversion.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// One repeat is 49 bytes and holds UTF-8 sequences of one, two, three and four bytes. The
// four-byte character lies outside the basic plane, so a conversion to UTF-16 also has to produce
// a surrogate pair.
std::string mixedText(size_t repeats) {
    std::string text;
    for (size_t i = 0; i < repeats; ++i) {
        text += "Drum Loop 120 BPM - \xC3\x9C"
                "bersteuert \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5 ";
    }
    return text;
}

void Utf8ToUtf16Ascii(benchmark::State &state) {
    const std::string text(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorvant::string::utf8_to_utf16(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Utf8ToUtf16Ascii)->Arg(16)->Arg(256)->Arg(64 << 10);

void Utf8ToUtf16Mixed(benchmark::State &state) {
    // The argument counts repeats, not bytes: 1000 gives 49000 bytes, hence text.size() in the
    // byte count below.
    const std::string text = mixedText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorvant::string::utf8_to_utf16(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8ToUtf16Mixed)->Arg(1)->Arg(1000);

void CompareLogicalFileNames(benchmark::State &state) {
    std::vector<std::string> names;
    // As 37 and 100 share no factor, the 64 numbers are all different and come out of order: 0,
    // 37, 74, 11. They have one or two digits without padding, and the suffix changes its case on
    // alternate names.
    for (int i = 0; i < 64; ++i) {
        names.push_back("Kick Drum " + std::to_string(i * 37 % 100) + (i % 2 ? " (Wet).wav" : " (dry).WAV"));
    }
    size_t i = 0;
    for (auto _ : state) {
        // Compares neighbours and wraps round, so name 63 meets name 0.
        const std::string &a = names[i % names.size()];
        const std::string &b = names[(i + 1) % names.size()];
        benchmark::DoNotOptimize(zorvant::string::compare_logical(a, b));
        ++i;
    }
}
BENCHMARK(CompareLogicalFileNames);

void CompareLogicalEqualMixed(benchmark::State &state) {
    // Equal texts of 980 bytes offer no early difference; the byte count below takes one side
    // only.
    const std::string a = mixedText(20);
    const std::string b = a;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zorvant::string::compare_logical(a, b));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.size()));
}
BENCHMARK(CompareLogicalEqualMixed);

} // namespace
