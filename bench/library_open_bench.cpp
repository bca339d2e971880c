// Opening an existing library is on the scanner's and the host's start-up path, and every component
// of the library database prepares all its statements during it: this measures that open, so the
// cost of each component added is visible. The file is made once; each iteration opens it without
// the create option, as a second process would, and closes it.

#include "library/TFileDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

// What one named statement adds to every open: each registered text prepared once more on the open
// connection and finalized, as RegisterStatements prepares it. The time per iteration is per
// statement (an average over all of them: plain lookups are cheaper, joins with subqueries dearer).
void BM_PrepareOneRegisteredStatement(benchmark::State &state) {
    TBenchFolder folder;
    TPtr<TFileDatabase> database(new TFileDatabase(KDbOptionMayCreate | KDbOptionWalJournal));
    database->OpenAndMarkOpen(folder.Library(), {});
    std::vector<const char *> texts;
    for (const auto &[text, statement] : database->GetRegistry().GetMap())
        texts.push_back(text);
    sqlite3 *connection = database->GetConnection()->GetConnection();
    std::size_t next = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(connection, texts[next], -1, &statement, nullptr);
        sqlite3_finalize(statement);
        next = next + 1 == texts.size() ? 0 : next + 1;
    }
    state.counters["statements"] = static_cast<double>(texts.size());
    database->Close();
}
BENCHMARK(BM_PrepareOneRegisteredStatement)->Unit(benchmark::kMicrosecond);

} // namespace
