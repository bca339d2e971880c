// Speed of the TString paths that nearly every layer takes: building from UTF-8 (file names, SQL
// results, JSON values), copying (shared buffers, no allocation), comparing, searching and splitting.
#include "shared/base/TString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Repeats an 18-byte phrase until it is long enough, then cuts it to exactly length bytes: 200
// takes twelve rounds to 216 and loses the last 16. The cut is harmless because every character is
// one byte, and callers can use the requested length as the byte count.
std::string SAsciiText(std::size_t length) {
    std::string text;
    while (text.size() < length)
        text += "Drum Loop 120 BPM ";
    text.resize(length);
    return text;
}

// Mixes one-, two- and three-byte characters in a 24-byte phrase. Its literal is split after \x9C
// because the following "be" are hex digits and would be read into the escape.
std::string SMixedText(std::size_t length) {
    std::string text;
    // The text is left uncut, since a cut could fall inside a multi-byte character. Asking for 200
    // therefore gives nine rounds, 216 bytes.
    while (text.size() < length)
        text += "\xC3\x9C"
                "bersteuert \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC ";
    return text;
}

void FromUtf8Ascii(benchmark::State &state) {
    const std::string text = SAsciiText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TString::FromUtf8(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(FromUtf8Ascii)->Arg(12)->Arg(200)->Arg(16 << 10);

void FromUtf8Mixed(benchmark::State &state) {
    const std::string text = SMixedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TString::FromUtf8(text));
    // Counts text.size() and not the argument, because the mixed text overshoots the requested
    // length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(FromUtf8Mixed)->Arg(200)->Arg(16 << 10);

void FromAsciiLiteral(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TString("SELECT id FROM files"));
}
BENCHMARK(FromAsciiLiteral);

void Copy(benchmark::State &state) {
    const TString text = TString::FromUtf8(SAsciiText(200));
    // The copy dies at the end of each round, so the time covers its destruction as well.
    for (auto _ : state) {
        TString copy = text;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(Copy);

void CompareEqual(benchmark::State &state) {
    // Both sides are built separately from the same text, not copied from one another, so they do
    // not start out as two handles on one buffer.
    const TString a = TString::FromUtf8(SAsciiText(static_cast<std::size_t>(state.range(0))));
    const TString b = TString::FromUtf8(SAsciiText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(CompareEqual)->Arg(16)->Arg(256);

void CompareLess(benchmark::State &state) {
    // The texts share 255 characters and differ only in the last, which places the deciding
    // character at index 255.
    const TString a = TString::FromUtf8(SAsciiText(255) + "a");
    const TString b = TString::FromUtf8(SAsciiText(255) + "b");
    for (auto _ : state)
        benchmark::DoNotOptimize(a < b);
}
BENCHMARK(CompareLess);

void CompareNoCase(benchmark::State &state) {
    const TString a = TString::FromUtf8(SAsciiText(256));
    // Equal apart from case, so no early difference can end the comparison.
    const TString b = a.ToUpper();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.CompareNoCase(b));
}
BENCHMARK(CompareNoCase);

void Find(benchmark::State &state) {
    // The filler has no lower-case "n", so not even the needle's first character matches before
    // index range(0).
    const TString text = TString::FromUtf8(SAsciiText(static_cast<std::size_t>(state.range(0))) + "needle");
    const TString needle("needle");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Find(needle));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(Find)->Arg(64)->Arg(4096);

void FindChar(benchmark::State &state) {
    const TString text = TString::FromUtf8(SAsciiText(4096) + "|");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.FindChar(u'|'));
}
BENCHMARK(FindChar);

void Split(benchmark::State &state) {
    std::string path;
    // Every round adds two separators and the text ends on one: an argument of 2 gives four names
    // and four separators.
    for (int i = 0; i < state.range(0); ++i)
        path += "Instruments|Keys|";
    const TString text = TString::FromUtf8(path);
    const TString separator("|");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Split(separator));
}
BENCHMARK(Split)->Arg(2)->Arg(64);

void Join(benchmark::State &state) {
    const std::vector<TString> parts(static_cast<std::size_t>(state.range(0)), TString("element"));
    const TString separator(", ");
    for (auto _ : state)
        benchmark::DoNotOptimize(TString::Join(parts, separator));
}
BENCHMARK(Join)->Arg(4)->Arg(256);

} // namespace
