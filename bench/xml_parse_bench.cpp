// Parse time of the framework's XML reader for documents made of one long token: an attribute value
// or a comment of 1, 2, 4 and 8 MB, from a memory device as a preset's Info chunk is read. The time
// per byte should stay the same at every size (bytes_per_second), about 20 MB/s or more.
#include "document/TXmlParser.h"
#include "streams/LRawMemory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

class TCountingParser : public TXmlParser {
public:
    TCountingParser() { SetOption(kOptionComments, true); }
    void OnEndDocument() override { mEnded = true; }
    bool mEnded = false;
};

void Parse(benchmark::State &state, const std::string &text) {
    for (auto _ : state) {
        const TPtr<LRawMemory> device = LRawMemory::Create();
        device->SetExternalBuffer(const_cast<char *>(text.data()), text.size());
        device->Open(AStreamDevice::kOpenRead);
        const TPtr<TCountingParser> parser(new TCountingParser);
        parser->SetSource(TPtr<AStreamDevice>(device.Get()));
        parser->Parse();
        if (!parser->mEnded)
            state.SkipWithError("the document did not parse");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void LongAttribute(benchmark::State &state) {
    Parse(state, "<a x=\"" + std::string(static_cast<std::size_t>(state.range(0)) << 20, 'v') + "\"/>");
}
BENCHMARK(LongAttribute)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void LongComment(benchmark::State &state) {
    Parse(state, "<a><!--" + std::string(static_cast<std::size_t>(state.range(0)) << 20, 'c') + "--></a>");
}
BENCHMARK(LongComment)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
