#include "scanner/scanner_descriptors.h"

#include "diagnostics/log_line.h"
#include "platform/descriptors_naming.h"
#include "platform/own_descriptors.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

// The descriptors noted by the files they name, to be forgotten at the end.
std::vector<int> &notedFiles() {
    static std::vector<int> noted;
    return noted;
}

void noteDescriptorsNaming(const std::string &path) {
    int descriptors[zorvant::platform::kMostOwnDescriptors];
    const int found =
        zorvant::platform::descriptors_naming(path.c_str(), descriptors, zorvant::platform::kMostOwnDescriptors);
    for (int i = 0; i < found; ++i)
        if (zorvant::platform::note_own_descriptor(descriptors[i]))
            notedFiles().push_back(descriptors[i]);
}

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
    // The journal is there only while a transaction of a library without a write-ahead log lasts:
    // whichever is open now stays open for the run and is noted; one opened later is not. The crash
    // record notes its own descriptor, which the settling replaces.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        noteDescriptorsNaming(file + suffix);
    for (const std::string &log : logFiles())
        noteDescriptorsNaming(log);
    zorvant::platform::note_own_descriptor(1);
    zorvant::platform::note_own_descriptor(2);
    zorvant::platform::close_own_descriptors_in_forked_children();
}

void SForgetScannerDescriptors() {
    for (const int descriptor : notedFiles())
        zorvant::platform::forget_own_descriptor(descriptor);
    notedFiles().clear();
}
