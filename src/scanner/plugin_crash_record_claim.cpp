#include "scanner/plugin_crash_record_claim.h"

#include "diagnostics/log_line.h"
#include "scanner/plugin_crash_record_file.h"
#include "scanner/plugin_crash_record_names.h"
#include "shared/filesystem/path.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>

namespace NPlugins {

namespace {

namespace platform = zorvant::platform;

// Larger than any file of a few hundred records; of a bigger one the end is read.
constexpr std::size_t kMaxRecordFileBytes = 64 * 1024;
// Files claimed by one settling beside the record file, and empty ones of ended runs removed; the rest
// wait for the next.
constexpr std::size_t kMaxClaimedFiles = 16;
constexpr std::size_t kMaxRemovedFiles = 16;
// Numbered names tried for the records written back: each is taken only by a file of an earlier run
// of this process id.
constexpr int kMostWriteBackAttempts = 8;

// Each record once, the last of its copies kept, and of those the newest kMaxPluginCrashRecords. A
// record can be read twice: a settling killed after it wrote its records back leaves them in both files.
std::vector<TModuleCrash> newestOnce(const std::vector<TModuleCrash> &crashes) {
    std::vector<TModuleCrash> kept;
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> seen;
    for (auto crash = crashes.rbegin(); crash != crashes.rend() && kept.size() < kMaxPluginCrashRecords; ++crash) {
        if (seen.emplace(crash->mCrashedModuleId, crash->mCheckedModuleId, crash->mCheckedModuleState).second)
            kept.push_back(*crash);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

std::string linesOf(const std::vector<TModuleCrash> &crashes) {
    std::string text;
    for (const TModuleCrash &crash : crashes) {
        char line[kPluginCrashRecordLineSize];
        text.append(line, SFormatPluginCrashRecord(crash, line));
    }
    return text;
}

} // namespace

TPluginCrashRecordClaim::TPluginCrashRecordClaim() {
    const std::string record = SPluginCrashRecordPath();
    if (record.empty())
        return;
    // A FIFO would hold the run in the read, and a folder would be taken for a file: what is not a
    // regular file is no record of the scanner's, and no run records beside it.
    const platform::record_file recordKind = platform::record_file_kind(record.c_str());
    if (recordKind == platform::record_file::other) {
        zorvant::logging::openLine(zorvant::logging::kWarn)
            << "Scanner: the plug-in crash record " << zorvant::filesystem::u8path(record)
            << " is not a regular file; it is ignored";
        return;
    }
    std::size_t removed = 0;
    const auto consider = [&](const std::string &file, TPluginCrashRecordName name, platform::record_file kind) {
        // The record file's own name, empty, is where the next run records.
        if (kind == platform::record_file::other || kind == platform::record_file::missing ||
            (kind == platform::record_file::empty && name == TPluginCrashRecordName::kRecord))
            return;
        platform::held_record_file taken = platform::take_record_file(file.c_str());
        // A live run's, or gone meanwhile.
        if (!taken.held())
            return;
        std::string text;
        const bool read = platform::read_record_file_end(taken, kMaxRecordFileBytes, text);
        // An older scanner's write-back that did not end: its records are still in the files it claimed.
        // An empty file of an ended run holds nothing.
        if (name == TPluginCrashRecordName::kWriteBack ||
            (read && text.empty() && name != TPluginCrashRecordName::kRecord)) {
            if (removed++ < kMaxRemovedFiles)
                platform::remove_record_file(file.c_str(), taken);
            platform::give_up_record_file(taken);
            return;
        }
        // One that cannot be read stays for a later settling.
        if (!read) {
            platform::give_up_record_file(taken);
            return;
        }
        mFiles.push_back({file, taken, SParsePluginCrashRecords(text)});
    };
    // The record file first, whatever else is beside it: it holds the crash of the run before.
    consider(record, TPluginCrashRecordName::kRecord, recordKind);
    const std::filesystem::path recordPath(record);
    const std::string recordName = recordPath.filename().string();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(recordPath.parent_path(), error), end;
         !error && entry != end && mFiles.size() <= kMaxClaimedFiles; entry.increment(error)) {
        const TPluginCrashRecordName name = SPluginCrashRecordNameKind(entry->path().filename().string(), recordName);
        if (name != TPluginCrashRecordName::kNone && name != TPluginCrashRecordName::kRecord)
            consider(entry->path().string(), name, platform::record_file_kind(entry->path().c_str()));
    }
    // Oldest (last written) first; the record file's own name after the others of its time, as the
    // newest of them.
    std::sort(mFiles.begin(), mFiles.end(), [&](const TClaimedFile &a, const TClaimedFile &b) {
        return std::make_tuple(a.mFile.written_at, a.mPath == record, a.mPath) <
               std::make_tuple(b.mFile.written_at, b.mPath == record, b.mPath);
    });
    std::vector<TModuleCrash> crashes;
    for (const TClaimedFile &claimed : mFiles)
        crashes.insert(crashes.end(), claimed.mRecords.begin(), claimed.mRecords.end());
    mCrashes = newestOnce(crashes);
}

TPluginCrashRecordClaim::~TPluginCrashRecordClaim() {
    for (TClaimedFile &claimed : mFiles)
        platform::give_up_record_file(claimed.mFile);
}

bool TPluginCrashRecordClaim::Release(const std::vector<TModuleCrash> &unsettled) {
    if (mReleased)
        return true;
    mReleased = true;
    const std::vector<TModuleCrash> kept = newestOnce(unsettled);
    // Nothing settled and nothing dropped: the files stay as they are, touched by no run that loads
    // nothing of theirs.
    if (!mCrashes.empty() && kept == mCrashes)
        return true;
    bool written = true;
    platform::held_record_file writtenBack;
    if (!kept.empty()) {
        written = false;
        std::int64_t newest = 0;
        for (const TClaimedFile &claimed : mFiles)
            newest = std::max(newest, claimed.mFile.written_at);
        const std::string record = SPluginCrashRecordPath();
        for (int attempt = 0; attempt < kMostWriteBackAttempts && !written && !record.empty(); ++attempt) {
            const std::string name = SNextNumberedPluginCrashRecordFile(record);
            writtenBack = platform::create_record_file(name.c_str());
            if (!writtenBack.held())
                continue;
            written = platform::write_records(writtenBack, linesOf(kept), newest);
            if (!written) {
                platform::remove_record_file(name.c_str(), writtenBack);
                platform::give_up_record_file(writtenBack);
                break;
            }
        }
        if (!written)
            zorvant::logging::openLine(zorvant::logging::kWarn)
                << "Scanner: the plug-in crash records could not be written back to "
                << zorvant::filesystem::u8path(record) << "; they stay claimed";
    }
    // The records written back are given up only once the files they came from are gone, so that no
    // settling reads both.
    for (TClaimedFile &claimed : mFiles) {
        if (written)
            platform::remove_record_file(claimed.mPath.c_str(), claimed.mFile);
        platform::give_up_record_file(claimed.mFile);
    }
    platform::give_up_record_file(writtenBack);
    return written;
}

} // namespace NPlugins
