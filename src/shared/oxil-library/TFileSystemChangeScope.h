#pragma once
// TFileSystemChangeScope: one library file operation (a removal, move, rename or copy on disk) seen
// from the library. Made before the operation with the source path, it looks up the source's entry;
// afterwards it mirrors the operation in the database and tells the front end's observers. The
// front end is held weakly: a scope that outlives it still updates the database and tells nobody.

#include "shared/base/TForgetable.h"
#include "shared/base/TPtr.h"
#include "shared/filesystem/path.h"
#include "shared/oxil-library/TFileSystem.h"

#include <cstdint>
#include <string>

class TFileDatabase;

class TFileSystemChangeScope {
public:
    // Without a front end nothing is told. The under-root flag is read here, while the source's
    // ancestor rows still exist.
    TFileSystemChangeScope(TFileDatabase *database, const zorvant::filesystem::path &path,
                           TFileSystem *fileSystem = nullptr);
    // Out of line, where the database's header is: this one only names the database.
    ~TFileSystemChangeScope();
    TFileSystemChangeScope(const TFileSystemChangeScope &) = delete;
    TFileSystemChangeScope &operator=(const TFileSystemChangeScope &) = delete;

    // Removes the source's entry and its subtree; nothing for a source that is not in the library.
    void RemoveFile();
    // The source now lies at the new path: its entry moves there, or, for a source that was not in
    // the library, the new path is added. Returns the entry's id.
    std::int32_t MoveTo(const zorvant::filesystem::path &newPath);
    // The source was copied to the new path: a copy of its entry (with its subtree when recursive)
    // takes the new name, or the new path is added. Returns the new entry's id.
    std::int32_t CopyTo(const zorvant::filesystem::path &newPath, bool recursive);

    std::int32_t GetFileId() const noexcept { return mFileId; }
    bool IsFolder() const noexcept { return mIsFolder; }
    bool IsUnderRoot() const noexcept { return mUnderRoot; }

private:
    std::int32_t AddToLibrary(const zorvant::filesystem::path &newPath);
    void NotifyChanged(std::int32_t resultId, const zorvant::filesystem::path &newPath);

    TPtr<TFileDatabase> mDatabase;
    TWeakPtr<TFileSystem> mFileSystem;
    std::int32_t mFileId = 0;
    std::u16string mPath;
    bool mIsFolder = false;
    bool mUnderRoot = false;
};
