#include "scanner/plugin_crash_record.h"

#include "diagnostics/log_line.h"
#include "library/IFileSystemPlugins.h"
#include "platform/dump_file.h"
#include "platform/own_descriptors.h"
#include "platform/proc_info.h"
#include "scanner/library_file_identity.h"
#include "shared/filesystem/path.h"
#include "shared/filesystem/path_utilities.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

namespace NPlugins {

namespace {

namespace platform = zorvant::platform;

// Fixed storage: the fault handler reads it and may not allocate. The descriptor's file is kept in
// atomics of their own; a handler that reads a mix of an old and a new one finds them not matching
// and writes by path.
char gRecordFile[4096] = {};
std::atomic<int> gDescriptor{-1};
std::atomic<std::uint64_t> gDevice{0};
std::atomic<std::uint64_t> gInode{0};
// The next number of a claimed file's name; the main thread's alone.
std::uint32_t gNextClaim = 0;

// Larger than any file of a few hundred records; of a bigger one the end is read.
constexpr std::size_t kMaxRecordFileBytes = 64 * 1024;
// Claims of killed runs taken up by one settling; the rest wait for the next.
constexpr std::size_t kMaxClaimedFiles = 16;
// Record files that fault handlers start while the unsettled records are written back.
constexpr int kMaxWriteBackRounds = 8;

std::size_t appendNumber(char *out, std::int32_t value) {
    char digits[12];
    std::size_t count = 0;
    bool negative = value < 0;
    std::uint32_t rest = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    std::size_t length = 0;
    if (negative)
        out[length++] = '-';
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

bool parseNumber(std::string_view &text, std::int32_t &value) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

platform::record_descriptor openedRecordFile() noexcept { return {gDescriptor.load(), gDevice.load(), gInode.load()}; }

// Closes the record file's descriptor and opens the file under the record's name now, creating it.
void reopenRecordFile() {
    const platform::record_descriptor old = openedRecordFile();
    gDescriptor.store(-1);
    platform::record_descriptor opened;
    if (gRecordFile[0] != '\0')
        opened = platform::open_record_file(gRecordFile);
    gDevice.store(opened.device);
    gInode.store(opened.inode);
    gDescriptor.store(opened.descriptor);
    if (opened.descriptor >= 0)
        // The fault handler checks it before it writes; a forked copy must not have it.
        platform::note_own_descriptor(opened.descriptor, false);
    if (old.descriptor >= 0) {
        platform::forget_own_descriptor(old.descriptor);
        platform::close_record_file(old);
    }
}

std::string claimPrefix() { return std::string(gRecordFile) + "." + std::to_string(platform::current_process_id()); }

// Renames the file to a claimed name of this process; the name, or empty when the file was not
// renamed (another scanner claimed it first).
std::string claim(const std::string &file) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string claimed = claimPrefix() + "." + std::to_string(gNextClaim++);
        switch (platform::rename_without_replacing(file.c_str(), claimed.c_str())) {
        case platform::rename_result::done:
            return claimed;
        case platform::rename_result::name_taken:
            continue;
        case platform::rename_result::failed:
            return {};
        }
    }
    return {};
}

// The process id of a claimed file's name ("<record>.<pid>" or "<record>.<pid>.<n>", as claims are
// and have been named), and whether it is the temporary file of a write-back ("<record>.<pid>.tmp").
struct TClaimName {
    std::uint32_t mProcessId = 0;
    bool mTemporary = false;
};
bool parseClaimName(std::string_view name, std::string_view record, TClaimName &parsed) {
    if (!name.starts_with(record) || name.size() <= record.size() || name[record.size()] != '.')
        return false;
    name.remove_prefix(record.size() + 1);
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), parsed.mProcessId);
    if (error != std::errc() || end == name.data() || parsed.mProcessId == 0)
        return false;
    name.remove_prefix(static_cast<std::size_t>(end - name.data()));
    if (name.empty())
        return true;
    if (name == ".tmp") {
        parsed.mTemporary = true;
        return true;
    }
    std::uint32_t number = 0;
    const auto [numberEnd, numberError] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    return name[0] == '.' && numberError == std::errc() && numberEnd == name.data() + name.size() && name.size() > 1;
}

void removeRegular(const std::string &file) {
    std::error_code ignored;
    // Something that took the name meanwhile keeps it.
    if (platform::record_file_kind(file.c_str()) == platform::record_file::regular)
        std::filesystem::remove(file, ignored);
}

// Each record once, the last of its copies kept, and of those the newest kMaxPluginCrashRecords.
// A record can be read twice: a fault handler that wrote while its file was claimed writes again.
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

std::string readEnd(const std::string &file) {
    std::string text;
    platform::read_regular_file_end(file.c_str(), kMaxRecordFileBytes, text);
    return text;
}

} // namespace

void SSetPluginCrashRecordFile(const zorvant::filesystem::path &library) {
    std::string file;
    if (!library.empty())
        file = SAbsoluteLibraryPath(library) + "-plugin-crash.txt";
    if (file.size() >= sizeof gRecordFile)
        file.clear();
    std::memcpy(gRecordFile, file.c_str(), file.size() + 1);
    reopenRecordFile();
}

int SPluginCrashRecordDescriptor() noexcept { return gDescriptor.load(); }

void SRemoveEmptyPluginCrashRecordFile() {
    if (gRecordFile[0] == '\0' || platform::record_file_kind(gRecordFile) != platform::record_file::regular)
        return;
    std::error_code error;
    if (std::filesystem::file_size(gRecordFile, error) != 0 || error)
        return;
    // Claimed before it is removed: a fault handler that appends meanwhile either wrote before the
    // claim was read, and the file is put back, or finds the name gone and writes again by path.
    const std::string taken = claim(gRecordFile);
    if (taken.empty())
        return;
    if (readEnd(taken).empty())
        removeRegular(taken);
    else
        platform::rename_without_replacing(taken.c_str(), gRecordFile);
}

std::size_t SFormatPluginCrashRecord(const TModuleCrash &crash, char (&line)[kPluginCrashRecordLineSize]) noexcept {
    // Three numbers of at most 11 characters each, two blanks and the newline fit.
    std::size_t length = appendNumber(line, crash.mCrashedModuleId);
    line[length++] = ' ';
    length += appendNumber(line + length, crash.mCheckedModuleId);
    line[length++] = ' ';
    length += appendNumber(line + length, crash.mCheckedModuleState);
    line[length++] = '\n';
    return length;
}

bool SAppendPluginCrashRecord(const TModuleCrash &crash) noexcept {
    if (gRecordFile[0] == '\0')
        return false;
    char line[kPluginCrashRecordLineSize];
    const std::size_t length = SFormatPluginCrashRecord(crash, line);
    return platform::append_record(gRecordFile, openedRecordFile(), std::string_view(line, length));
}

TPluginCrashRecordClaim::TPluginCrashRecordClaim() {
    if (gRecordFile[0] == '\0')
        return;
    const platform::record_file kind = platform::record_file_kind(gRecordFile);
    // A FIFO would hold the run in the read, and a folder would be renamed and left behind: what is not
    // a regular file is no record of the scanner's, and its appends refuse it too.
    if (kind == platform::record_file::other) {
        zorvant::logging::openLine(zorvant::logging::kWarn)
            << "Scanner: the plug-in crash record " << zorvant::filesystem::u8path(gRecordFile)
            << " is not a regular file; it is ignored";
        return;
    }
    const std::filesystem::path record(gRecordFile);
    const std::string recordName = record.filename().string();
    const std::uint32_t self = platform::current_process_id();
    // The claims that killed runs left, and this run's own of a settling that did not end, oldest
    // (last written) first.
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> claimed;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(record.parent_path(), error), end;
         !error && entry != end && claimed.size() < kMaxClaimedFiles; entry.increment(error)) {
        TClaimName name;
        const std::string file = entry->path().string();
        // A file renamed here may be met again under its new name.
        if (std::any_of(claimed.begin(), claimed.end(), [&](const auto &taken) { return taken.second == file; }))
            continue;
        if (!parseClaimName(entry->path().filename().string(), recordName, name) ||
            (name.mProcessId != self && platform::process_exists(name.mProcessId)) ||
            platform::record_file_kind(file.c_str()) != platform::record_file::regular)
            continue;
        // A write-back that did not end: its records are still in the claims.
        if (name.mTemporary) {
            removeRegular(file);
            continue;
        }
        const std::string taken = name.mProcessId == self ? file : claim(file);
        std::error_code timeError;
        if (!taken.empty())
            claimed.emplace_back(std::filesystem::last_write_time(taken, timeError), taken);
    }
    std::sort(claimed.begin(), claimed.end());
    for (auto &[time, file] : claimed)
        mFiles.push_back(std::move(file));
    // The record file last: its lines are the newest.
    if (kind == platform::record_file::regular) {
        if (std::string taken = claim(gRecordFile); !taken.empty())
            mFiles.push_back(std::move(taken));
    }
    std::vector<TModuleCrash> crashes;
    for (const std::string &file : mFiles) {
        const std::vector<TModuleCrash> read = SParsePluginCrashRecords(readEnd(file));
        crashes.insert(crashes.end(), read.begin(), read.end());
    }
    mCrashes = newestOnce(crashes);
}

TPluginCrashRecordClaim::~TPluginCrashRecordClaim() {
    if (!mReleased)
        reopenRecordFile();
}

bool TPluginCrashRecordClaim::Release(const std::vector<TModuleCrash> &unsettled) {
    if (mReleased)
        return true;
    mReleased = true;
    bool written = true;
    if (!unsettled.empty() && gRecordFile[0] != '\0') {
        written = false;
        std::string text = linesOf(newestOnce(unsettled));
        const std::string temporary = claimPrefix() + ".tmp";
        for (int round = 0; round < kMaxWriteBackRounds && !written; ++round) {
            removeRegular(temporary);
            // Crashes that keep starting a record file meanwhile: the records join theirs in one
            // write, which loses none of their lines either.
            if (round == kMaxWriteBackRounds - 1) {
                written = platform::append_record(gRecordFile, {}, text);
                break;
            }
            if (!platform::write_new_file(temporary.c_str(), text))
                break;
            const platform::rename_result renamed = platform::rename_without_replacing(temporary.c_str(), gRecordFile);
            if (renamed == platform::rename_result::done) {
                written = true;
            } else if (renamed == platform::rename_result::failed ||
                       platform::record_file_kind(gRecordFile) != platform::record_file::regular) {
                break;
            } else if (std::string taken = claim(gRecordFile); !taken.empty()) {
                // A record file came meanwhile (the fault handler's own, or one started by a crash): its
                // lines are newer than the ones written back, and go after them.
                text += readEnd(taken);
                if (!text.empty() && text.back() != '\n')
                    text += '\n';
                mFiles.push_back(std::move(taken));
            }
        }
        if (!written) {
            removeRegular(temporary);
            zorvant::logging::openLine(zorvant::logging::kWarn)
                << "Scanner: the plug-in crash records could not be written back to "
                << zorvant::filesystem::u8path(gRecordFile) << "; they stay claimed";
        }
    }
    if (written) {
        for (const std::string &file : mFiles)
            removeRegular(file);
    }
    reopenRecordFile();
    return written;
}

std::vector<TModuleCrash> SParsePluginCrashRecords(std::string_view text) {
    std::vector<TModuleCrash> crashes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        TModuleCrash crash;
        if (!parseNumber(line, crash.mCrashedModuleId) || !parseNumber(line, crash.mCheckedModuleId) ||
            !parseNumber(line, crash.mCheckedModuleState) || !line.empty())
            continue;
        // While a module is checked it holds 0, or 4 when it is retried; nothing else is restored.
        if (crash.mCrashedModuleId <= 0 || crash.mCheckedModuleId < 0 ||
            (crash.mCheckedModuleState != kScanStateUnfinished &&
             crash.mCheckedModuleState != kScanStateMarkedForRetry))
            continue;
        // The newest count: a file of many stale lines keeps the live record at its end.
        if (crashes.size() == 2 * kMaxPluginCrashRecords)
            crashes.erase(crashes.begin(), crashes.begin() + kMaxPluginCrashRecords);
        crashes.push_back(crash);
    }
    if (crashes.size() > kMaxPluginCrashRecords)
        crashes.erase(crashes.begin(), crashes.end() - kMaxPluginCrashRecords);
    return crashes;
}

} // namespace NPlugins
