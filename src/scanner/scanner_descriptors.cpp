#include "scanner/scanner_descriptors.h"

#include "diagnostics/log_line.h"
#include "platform/descriptors_naming.h"
#include "platform/own_descriptors.h"
#include "scanner/library_locks.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// The descriptors noted by the files they name, to be forgotten at the end.
std::vector<int> &notedFiles() {
    static std::vector<int> noted;
    return noted;
}

struct TDescriptorsNaming {
    int mDescriptors[zorvant::platform::kMostOwnDescriptors];
    int mFound;

    explicit TDescriptorsNaming(const std::string &path)
        : mFound(zorvant::platform::descriptors_naming(path.c_str(), mDescriptors,
                                                       zorvant::platform::kMostOwnDescriptors)) {}
    int First() const { return mFound > 0 ? mDescriptors[0] : -1; }

    void Note(bool checked) const {
        for (int i = 0; i < mFound; ++i)
            if (zorvant::platform::note_own_descriptor(mDescriptors[i], checked))
                notedFiles().push_back(mDescriptors[i]);
    }
};

std::vector<std::string> logFiles() {
    std::vector<std::string> files;
    auto &registry = zorvant::logging::defaultCategory();
    const std::lock_guard lock(registry.mMutex);
    for (const auto &sink : registry.mFileSinks)
        files.push_back(sink.first);
    return files;
}

} // namespace

void SNoteScannerDescriptors(const zorvant::filesystem::path &library) {
    const std::string file = library.u8string();
    // Found before the lock probes take descriptors of their own. While the probes watch the library's
    // locks, a close of one of these descriptors, or a dup2 onto it, shows in the locks: what they
    // name needs no check of its own.
    const TDescriptorsNaming libraryFile(file), shm(file + "-shm");
    const bool locksWatched = NPlugins::SWatchLibraryLocks(libraryFile.First(), shm.First());
    libraryFile.Note(!locksWatched);
    shm.Note(!locksWatched);
    // The journal is there only while a transaction of a library without a write-ahead log lasts:
    // whichever is open now stays open for the run and is noted; one opened later is not.
    for (const char *suffix : {"-wal", "-journal"})
        TDescriptorsNaming(file + suffix).Note(true);
    for (const std::string &log : logFiles())
        TDescriptorsNaming(log).Note(true);
    zorvant::platform::note_own_descriptor(1);
    zorvant::platform::note_own_descriptor(2);
    zorvant::platform::close_own_descriptors_in_forked_children();
}

void SForgetScannerDescriptors() {
    NPlugins::SStopWatchingLibraryLocks();
    for (const int descriptor : notedFiles())
        zorvant::platform::forget_own_descriptor(descriptor);
    notedFiles().clear();
}
