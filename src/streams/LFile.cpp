/*
 * Reads and writes a file through a stdio stream and makes a plain write a safe save. Open for
 * writing creates a temporary file in the target's folder; the writes go there, and Close flushes,
 * syncs and closes it before it takes the target's name. Opening for reading or for update works
 * on the file itself. A non-empty mTempName marks a safe save, mWriteFailed remembers a failed
 * write until Commit, and mReadDirection tells which way the stream is set. A safe save that is
 * never closed leaves the target unchanged.
 */
#include "streams/LFile.h"

#include "diagnostics/log_line.h"
#include "platform/file_access.h"
#include "platform/file_move.h"
#include "platform/safe_replace.h"
#include "shared/base/AFileTypes.h"
#include "shared/base/RegisteredTexts.h"
#include "shared/base/TException.h"
#include "shared/base/TNarrowString.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/string/case_mapping.h"
#include "streams/SMakeUnloggedException.h"
#include "streams/SReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <optional>

namespace fs = zorvant::filesystem;
namespace platform = zorvant::platform;
using NReplaceFile::SSystemPath;

namespace {

constexpr const char16_t *kTempPrefix = u"ZorvantTmp-";

bool SystemPath(const fs::path &p, std::string &out) { return SSystemPath(p.native(), out); }

// The folder a safe save writes its temporary file into: the target's parent, or the current folder
// for a bare file name.
fs::path FolderOf(const fs::path &target) {
    fs::path folder = fs::parent_of(target);
    return folder.empty() ? fs::path(u".") : folder;
}

} // namespace

TPtr<LFile> LFile::Create() { return TPtr<LFile>(new LFile()); }

LFile::LFile() = default;

LFile::~LFile() {
    // A device released without Close leaves the target alone: the temporary file is closed and
    // stays where it is, and nothing is put in place.
    mNoCommit = true;
    // With mNoCommit set, Commit throws nothing of its own. The catch stops whatever else might
    // come, since an exception that leaves a destructor ends the process.
    try {
        Commit();
    } catch (...) {
    }
}

// Serves temporary and backup names alike. The width and precision of 4 are minimums: 7 gives
// "ZorvantTmp-0007", 12345 gives "ZorvantTmp-12345".
std::u16string LFile::TempFileName(std::int32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%*.*d", 4, 4, number);
    std::u16string name = kTempPrefix;
    for (const char *c = digits; *c != 0; ++c)
        name += static_cast<char16_t>(*c);
    return name;
}

void LFile::Throw(const TText &text) { throw TException(text, PathAsString()); }

void LFile::SetPath(const fs::path &path) { mPath = fs::native_form(path); }

void LFile::SetPathWithFileType(std::int32_t fileType) {
    mFileType = fileType;
    mPath = SWithFileTypeExtension(mPath, fileType);
}

// ---------------------------------------------------------------------------------------------------
// Opening and closing

int LFile::CreateTempFile(std::u16string &name) {
    // Returns an open descriptor, or -1 with name left as it was. Open relies on that: an empty
    // mTempName tells it that there is no temporary file to delete.
    const fs::path folder = FolderOf(mPath);
    const fs::path ownName = fs::filename_of(mPath);
    // A new file beside an existing target starts with the target's mode, so that the replacement
    // keeps it and no moment exists in which the new data is readable to more users than the old.
    std::string target;
    const std::optional<unsigned> targetMode = SystemPath(mPath, target) ? platform::file_mode(target) : std::nullopt;
    // Ends with the first free number or with an error other than EEXIST: when 0000 and 0001 are
    // taken, the file gets 0002.
    for (std::int32_t number = 0;; ++number) {
        const std::u16string candidate = TempFileName(number);
        // A target that has such a name itself must not become its own temporary file, or a
        // missing target would be created and written directly.
        if (ownName.native() == candidate)
            continue;
        std::string text;
        if (!SystemPath(folder / fs::path(candidate), text))
            return -1;
        // Exclusive creation: a name another writer holds is never opened again, it is skipped.
        // The umask must not narrow the mode of a file that replaces an existing one.
        const int fd = platform::create_new_file(text, targetMode.value_or(0666), targetMode.has_value());
        if (fd >= 0) {
            name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
}

// Open sets the flags and the name before it knows the outcome. A name left over here would make a
// later Open for reading look like a safe save to Commit.
void LFile::ResetAfterFailedOpen() {
    mReadable = false;
    mWritable = false;
    mTempName.clear();
}

void LFile::Open(std::int32_t mode) {
    // Opening an open device would orphan its stream, and with it a safe save in progress.
    if (mFile != nullptr)
        Throw(NTexts::AFile::sErrorCantOpen);
    std::string target;
    const bool pathOk = SystemPath(mPath, target);
    int fd = -1;
    const char *streamMode = nullptr;
    switch (mode) {
    case kOpenRead:
        if (pathOk)
            fd = platform::open_for_reading(target);
        streamMode = "rb";
        mReadable = true;
        mReadDirection = true;
        break;
    case kOpenWrite: {
        if (pathOk) {
            // The rename at the end needs write permission on the folder, not on the file, so a
            // read-only target has to be refused here. Nothing is created or set yet, so the throw
            // needs no cleanup.
            const platform::SaveTarget state = platform::save_target_state(target);
            if (state == platform::SaveTarget::read_only || state == platform::SaveTarget::unknown)
                Throw(NTexts::AFile::sErrorFileIsReadOnly);
        }
        if (pathOk)
            fd = CreateTempFile(mTempName);
        streamMode = "wb";
        mWritable = true;
        mReadDirection = false;
        break;
    }
    case kOpenReadWrite:
        // Created when missing, never truncated: an existing file keeps its contents whatever made a
        // first attempt fail.
        if (pathOk)
            fd = platform::open_for_update(target);
        streamMode = "r+b";
        mReadable = true;
        mWritable = true;
        mReadDirection = true;
        break;
    default:
        break;
    }
    if (fd >= 0) {
        // On success the stream owns the descriptor and fclose closes it. On failure it is still
        // ours and would leak without the explicit close.
        mFile = ::fdopen(fd, streamMode);
        if (mFile == nullptr)
            platform::close_descriptor(fd);
    }
    if (mFile != nullptr &&
        ::setvbuf(mFile, nullptr, mBufferSize > 0 ? _IOFBF : _IONBF, static_cast<std::size_t>(mBufferSize)) != 0) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    if (mFile == nullptr) {
        // The temporary file is ours and empty; leaving it would only litter the folder.
        if (!mTempName.empty()) {
            std::string temp;
            if (SystemPath(FolderOf(mPath) / fs::path(mTempName), temp))
                (void)platform::delete_file(temp);
        }
        ResetAfterFailedOpen();
        Throw(NTexts::AFile::sErrorCantOpen);
    }
    mWriteFailed = false;
}

void LFile::Close() {
    EndWriteBufferBeforeClose();
    Commit();
}

void LFile::Commit() {
    if (mFile == nullptr)
        return;
    const bool safeSave = !mTempName.empty();
    // A safe save commits only what reached the disk completely: a failed write, flush or sync
    // leaves the target as it was and the partial data in the temporary file.
    bool ok = !safeSave || (!mWriteFailed && std::ferror(mFile) == 0);
    if (safeSave && !mNoCommit) {
        if (std::fflush(mFile) != 0)
            ok = false;
        // The sync comes after fflush, which hands the stream's bytes to the system, and before
        // the rename. Otherwise a crash could leave the target's name on incomplete data.
        if (const int error = platform::sync_descriptor(::fileno(mFile)); error != 0) {
            zorvant::logging::openErrorLine() << "Commit: FlushFileBuffers of "
                                              << "\"" << PathAsString() << "\""
                                              << " failed with error code " << error;
            ok = false;
        }
    }
    if (std::fclose(mFile) != 0)
        ok = false;
    // The state is reset before the steps below that can throw, so the device counts as closed
    // after a failed save too and can be opened again.
    mFile = nullptr;
    mReadable = false;
    mWritable = false;
    if (ok && !mNoCommit && safeSave)
        ok = PutInPlace(mPath, FolderOf(mPath) / fs::path(mTempName));
    mTempName.clear();
    if (!ok && !mNoCommit)
        Throw(NTexts::AFile::sErrorClose);
}

bool LFile::PutInPlace(const fs::path &target, const fs::path &temporary) {
    std::string targetText, temporaryText;
    if (!SystemPath(target, targetText) || !SystemPath(temporary, temporaryText))
        return false;
    const fs::path folder = FolderOf(target);
    std::string folderText;
    (void)SystemPath(folder, folderText);
    if (Exists()) {
        const fs::path ownName = fs::filename_of(target);
        fs::path backup;
        const fs::path temporaryName = fs::filename_of(temporary);
        // If the temporary file is 0000, the backup tries 0001 first and moves on for as long as
        // the name is taken.
        for (std::int32_t number = 0;; ++number) {
            const std::u16string candidate = TempFileName(number);
            // Never the temporary file's own name, even when it has vanished meanwhile: a backup
            // link under that name would make the rename a no-op that reports success.
            if (ownName.native() == candidate || temporaryName.native() == candidate)
                continue;
            backup = folder / fs::path(candidate);
            std::string backupText;
            if (!SystemPath(backup, backupText))
                return false;
            const NReplaceFile::TResult result =
                NReplaceFile::SReplaceSteps(targetText, temporaryText, backupText, false);
            // The backup is deleted only after all steps are done. The folder is synced last, so
            // that the change of names itself survives a crash.
            if (result.mFailedStep == NReplaceFile::TStep::kDone) {
                (void)platform::delete_file(backupText);
                NReplaceFile::SSyncFolder(folderText);
                return true;
            }
            // Another writer holds that name: the backup takes the next one.
            if (result.mFailedStep == NReplaceFile::TStep::kBackup && result.mError == EEXIST)
                continue;
            NReplaceFile::SLogReplaceFailure(result.mError);
            break;
        }
        zorvant::logging::openErrorLine() << "ReplaceFile: Failed to replace \n"
                                          << "  " << target << " with \n"
                                          << "  " << temporary << ". A backup may be available at \n"
                                          << "  " << backup << ".";
        return false;
    }
    // No target: the temporary file takes its name, but never over a file that appeared meanwhile.
    const bool moved = platform::rename_no_replace(temporaryText, targetText) == 0;
    if (moved)
        NReplaceFile::SSyncFolder(folderText);
    return moved;
}

// ---------------------------------------------------------------------------------------------------
// Reading and writing

void LFile::SwitchDirection() {
    // Standard C demands a positioning call between reading and writing on one stream, and a flush
    // or positioning call between writing and reading. The seek by 0 meets that without moving.
    // The direction flips only after success.
    if (mReadDirection) {
        if (::fseeko(mFile, 0, SEEK_CUR) != 0)
            Throw(NTexts::AFile::sErrorSeek);
    } else if (std::fflush(mFile) != 0) {
        mWriteFailed = true;
        Throw(NTexts::AFile::sErrorWrite);
    }
    mReadDirection = !mReadDirection;
}

// With count, a short read is a normal result and false means a stream error; without it, anything
// less than length throws. With 6 bytes left and 10 wanted, the first form stores 6 and returns
// true, the second throws sErrorEOF.
bool LFile::RawRead(void *buffer, std::int32_t length, std::int32_t *count) {
    if (mFile == nullptr)
        Throw(NTexts::AFile::sErrorRead);
    if (!mReadDirection)
        SwitchDirection();
    const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t got = wanted > 0 ? std::fread(buffer, 1, wanted, mFile) : 0;
    if (count != nullptr) {
        *count = static_cast<std::int32_t>(got);
        return std::ferror(mFile) == 0;
    }
    if (got == wanted)
        return true;
    if (std::ferror(mFile) != 0 || std::feof(mFile) == 0)
        Throw(NTexts::AFile::sErrorRead);
    throw SMakeUnloggedException(NTexts::AFile::sErrorEOF, PathAsString());
}

void LFile::RawWrite(const void *bytes, std::int32_t length) {
    if (mFile == nullptr)
        Throw(NTexts::AFile::sErrorWrite);
    if (length <= 0)
        return;
    if (mReadDirection)
        SwitchDirection();
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(length), mFile) != static_cast<std::size_t>(length)) {
        // The flag outlasts an exception the caller catches, so that Close refuses to put the
        // incomplete file of a safe save in place.
        mWriteFailed = true;
        Throw(NTexts::AFile::sErrorWrite);
    }
}

void LFile::Flush() {
    if (mFile != nullptr && std::fflush(mFile) != 0) {
        mWriteFailed = true;
        Throw(NTexts::AFile::sErrorWrite);
    }
}

std::int64_t LFile::GetPosition() {
    if (mFile == nullptr)
        return -1;
    return static_cast<std::int64_t>(::ftello(mFile));
}

// A position past the end is accepted, and the file grows only when something is written there.
// STouchFile uses this to make a file of a given size.
void LFile::SetPosition(std::int64_t position) {
    if (mFile == nullptr || ::fseeko(mFile, static_cast<off_t>(position), SEEK_SET) != 0)
        Throw(NTexts::AFile::sErrorSeek);
}

// The size comes from the descriptor, which knows nothing of bytes still in the stream, hence the
// flush. A failed flush is not thrown but remembered, so a safe save fails at Close.
std::int64_t LFile::GetSize() {
    if (mFile == nullptr)
        return -1;
    if (mWritable && std::fflush(mFile) != 0)
        mWriteFailed = true;
    return platform::descriptor_size(::fileno(mFile)).value_or(-1);
}

// Cuts the file at the current position: at 40 in a file of 100 bytes, 40 remain. The flush comes
// first, or bytes still buffered could be written after the cut and lengthen the file again.
void LFile::Truncate() {
    if (mFile == nullptr || std::fflush(mFile) != 0) {
        mWriteFailed = mFile != nullptr;
        Throw(NTexts::AFile::sErrorWrite);
    }
    const std::int64_t position = GetPosition();
    if (position < 0 || platform::truncate_descriptor(::fileno(mFile), position) != 0) {
        mWriteFailed = true;
        Throw(NTexts::AFile::sErrorWrite);
    }
}

// ---------------------------------------------------------------------------------------------------
// File operations beside the stream

bool LFile::Exists() {
    std::string text;
    return SystemPath(mPath, text) && platform::exists_as_file(text);
}

std::int64_t LFile::GetModificationTime(bool noThrow, bool flush) {
    std::string text;
    const std::optional<std::int64_t> seconds =
        SystemPath(mPath, text) ? platform::modification_seconds(text, flush) : std::nullopt;
    if (!seconds) {
        if (noThrow)
            return 0;
        Throw(NTexts::AFile::sErrorCantOpen);
    }
    return *seconds;
}

void LFile::SetModificationTime(std::int64_t seconds) {
    std::string text;
    if (SystemPath(mPath, text))
        platform::set_modification_seconds(text, seconds);
}

// Asks by path, unlike GetSize: during a safe save this is the size of the old target, while
// GetSize measures the temporary file.
std::int64_t LFile::GetSizeOnDisk() {
    std::string text;
    const std::optional<std::int64_t> size = SystemPath(mPath, text) ? platform::file_size(text) : std::nullopt;
    if (!size)
        Throw(NTexts::AFile::sErrorCantOpen);
    return *size;
}

// A writable device asks for an exclusive lock, another for a shared one. The lock is taken
// through the open descriptor, which in a safe save is that of the temporary file, not the target.
bool LFile::TryLock() {
    return mFile != nullptr && platform::set_byte_lock(::fileno(mFile), mWritable ? platform::ByteLock::exclusive
                                                                                  : platform::ByteLock::shared);
}

void LFile::Unlock() {
    if (mFile != nullptr)
        (void)platform::set_byte_lock(::fileno(mFile), platform::ByteLock::unlock);
}

bool LFile::CanWrite() {
    std::string text;
    return SystemPath(mPath, text) && platform::can_open_for_appending(text);
}

std::int32_t LFile::GetFileNo() { return mFile != nullptr ? ::fileno(mFile) : -1; }

// ---------------------------------------------------------------------------------------------------
// Creation and whole-text writing

TPtr<LFile> SNewFile() { return LFile::Create(); }

TOwnerPtr<LFile> SNewOwnedFile() { return TOwnerPtr<LFile>(new LFile()); }

void SResetToNewFile(TOwnerPtr<LFile> &file) { file.Reset(new LFile()); }

void SWriteTextFile(const fs::path &path, const TString &text, bool textFile) {
    TOwnerPtr<LFile> file = SNewOwnedFile();
    file->SetPath(path);
    file->SetPathWithFileType(textFile ? AFileTypes::kTextFileType : 0);
    file->Open(AStreamDevice::kOpenWrite);
    const TNarrowString bytes = text.ToUtf8();
    file->Write(bytes.Data(), bytes.Length());
    // Needed for the text to arrive: kOpenWrite is a safe save, and the destructor alone would
    // drop it.
    file->Close();
}

// Appends the type's first extension unless the path already ends in one of its extensions,
// whatever the case. If the list starts with ".txt", "Notes.TXT" stays, and "Notes.old" becomes
// "Notes.old.txt" unless ".old" is listed too.
fs::path SWithFileTypeExtension(const fs::path &path, std::int32_t fileType) {
    if (fileType == 0)
        return path;
    const AFileTypes::TFileTypeInfo &info = AFileTypes::GetRegistry().FindInfo(fileType);
    const fs::path extension = path.extension();
    if (!extension.empty()) {
        const std::string lowered = zorvant::string::to_lower_utf8(fs::to_display_utf8(extension));
        for (const char *known : info.mExtensions) {
            if (lowered == known)
                return path;
        }
    }
    if (info.mExtensions.empty())
        return path;
    std::u16string text = path.native();
    for (const char *c = info.mExtensions.front(); *c != 0; ++c)
        text += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return fs::path(text);
}
