// The garbage collection of the rescan interface: each operation runs the library clean-up
// component of the open database.

#include "library/TFileDatabase.h"
#include "library/TFileDbCleanup.h"
#include "shared/oxil-library/LFileSystem.h"

namespace {

// What the browser sweeps per request.
constexpr std::int32_t kSweepBatch = 1000;

} // namespace

void LFileSystem::CleanupInheritedBuiltinContent() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetCleanupComponent().CleanupInheritedBuiltinContent(); });
}

void LFileSystem::MarkUnusedFiles() {
    OnOpenDatabase([](TFileDatabase &database) { database.GetCleanupComponent().MarkUnusedFiles(); });
}

bool LFileSystem::DeleteUnusedFilesBatch() {
    return OnOpenDatabase([](TFileDatabase &database) {
        const std::int32_t deleted = database.GetCleanupComponent().DeleteUnusedFiles(kSweepBatch);
        if (deleted == 0)
            database.Analyze();
        return deleted != 0;
    });
}

TDbStatisticCounts LFileSystem::LoadStatisticCounts() {
    return OnOpenDatabase([](TFileDatabase &database) { return database.GetCleanupComponent().LoadStatisticCounts(); });
}
