// The garbage collection of the rescan interface: each operation runs the library clean-up
// component of the open database.

#include "shared/oxil-library/LFileSystem.h"

namespace {

// What the browser sweeps per request.
constexpr std::int32_t kSweepBatch = 1000;

} // namespace

void LFileSystem::CleanupInheritedBuiltinContent() {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetCleanupComponent().CleanupInheritedBuiltinContent();
}

void LFileSystem::MarkUnusedFiles() {
    if (TFileDatabase *database = GetOpenDatabase())
        database->GetCleanupComponent().MarkUnusedFiles();
}

bool LFileSystem::DeleteUnusedFilesBatch() {
    TFileDatabase *database = GetOpenDatabase();
    if (database == nullptr)
        return false;
    const std::int32_t deleted = database->GetCleanupComponent().DeleteUnusedFiles(kSweepBatch);
    if (deleted == 0)
        database->Analyze();
    return deleted != 0;
}

TDbStatisticCounts LFileSystem::LoadStatisticCounts() {
    TFileDatabase *database = GetOpenDatabase();
    return database ? database->GetCleanupComponent().LoadStatisticCounts() : TDbStatisticCounts();
}
