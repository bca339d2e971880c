// Opening an existing library is on the scanner's and the host's start-up path, and every component
// of the library database prepares all its statements during it: this measures that open, so the
// cost of each component added is visible. The file is made once; each iteration opens it without
// the create option, as a second process would, and closes it.

#include "library/TFileDatabase.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

class TBenchFolder {
public:
    TBenchFolder() {
        std::random_device seed;
        mPath = std::filesystem::temp_directory_path() / ("zrv-open-bench-" + std::to_string(seed()));
        std::filesystem::create_directories(mPath);
    }
    ~TBenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    std::u16string Library() const { return (mPath / "lib.db").u16string(); }

private:
    std::filesystem::path mPath;
};

void BM_OpenExistingLibrary(benchmark::State &state) {
    TBenchFolder folder;
    {
        TPtr<TFileDatabase> created(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
        created->OpenAndMarkOpen(folder.Library(), {});
        created->Close();
    }
    std::size_t statements = 0;
    for (auto _ : state) {
        TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionWalJournal));
        database->OpenAndMarkOpen(folder.Library(), {});
        statements = database->GetRegistry().GetMap().size();
        database->Close();
    }
    state.counters["statements"] = static_cast<double>(statements);
}
BENCHMARK(BM_OpenExistingLibrary)->Unit(benchmark::kMicrosecond);

} // namespace
