#include "scanner/plugin_crash_record_file.h"

#include "platform/own_descriptors.h"
#include "platform/record_file.h"
#include "scanner/plugin_crash_record_names.h"

#include <atomic>
#include <cstring>
#include <string>

namespace NPlugins {

namespace {

namespace platform = zorvant::platform;

// Fixed storage: the fault handler reads it and may not allocate. The held file is kept in atomics of
// their own, the descriptor stored last; a handler that reads a mix of an old and a new one finds the
// descriptor not naming the file and writes nothing.
char gRecordFile[4096] = {};
std::atomic<int> gDescriptor{-1};
std::atomic<std::uint64_t> gDevice{0};
std::atomic<std::uint64_t> gInode{0};
// Whether this library's record file was opened (or tried): once per run, before its first call into
// plug-in code. The main thread's alone.
std::atomic<bool> gOpened{false};

// Tries the numbers of a few runs of this process id at most: each is taken only by a file that
// another run of that id holds, or one that holds records.
constexpr int kMostNumberedAttempts = 16;

platform::held_record_file heldFile() noexcept {
    platform::held_record_file file;
    file.descriptor = gDescriptor.load();
    file.identity = {gDevice.load(), gInode.load()};
    return file;
}

void keep(const platform::held_record_file &file) noexcept {
    gDevice.store(file.identity.device);
    gInode.store(file.identity.inode);
    gDescriptor.store(file.descriptor);
    if (file.held())
        // The fault handler checks it before it writes; a forked copy must not have it.
        platform::note_own_descriptor(file.descriptor, false);
}

void giveUpHeldFile() noexcept {
    platform::held_record_file held = heldFile();
    gDescriptor.store(-1);
    if (held.held()) {
        platform::forget_own_descriptor(held.descriptor);
        platform::give_up_record_file(held);
    }
}

} // namespace

void SSetPluginCrashRecordFile(const zorvant::filesystem::path &library) {
    giveUpHeldFile();
    std::string file;
    if (!library.empty())
        file = SPluginCrashRecordFileOf(library);
    if (file.size() >= sizeof gRecordFile)
        file.clear();
    std::memcpy(gRecordFile, file.c_str(), file.size() + 1);
    gOpened.store(false);
}

const char *SPluginCrashRecordPath() noexcept { return gRecordFile; }

void SOpenPluginCrashRecordFile() noexcept {
    if (gRecordFile[0] == '\0' || gOpened.exchange(true))
        return;
    // What is not a regular file under the record's name is no record of the scanner's: nothing is
    // recorded beside it either (the settling says so).
    const platform::record_file kind = platform::record_file_kind(gRecordFile);
    if (kind == platform::record_file::other)
        return;
    platform::held_record_file file;
    if (kind != platform::record_file::written)
        file = platform::hold_record_file_for_appending(gRecordFile, platform::record_open::empty_or_new);
    try {
        for (int attempt = 0; attempt < kMostNumberedAttempts && !file.held(); ++attempt)
            file = platform::hold_record_file_for_appending(SNextNumberedPluginCrashRecordFile(gRecordFile).c_str(),
                                                            platform::record_open::new_only);
    } catch (...) {
        // Without memory for a name the run records nothing; its crashes are judged by the unfinished
        // states.
    }
    keep(file);
}

int SPluginCrashRecordDescriptor() noexcept { return gDescriptor.load(); }

bool SAppendPluginCrashRecord(const TModuleCrash &crash) noexcept {
    char line[kPluginCrashRecordLineSize];
    const std::size_t length = SFormatPluginCrashRecord(crash, line);
    return platform::append_record(heldFile(), std::string_view(line, length));
}

} // namespace NPlugins
