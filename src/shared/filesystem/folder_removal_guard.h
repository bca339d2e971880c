#pragma once
// Removes a folder tree when it goes out of scope, unless told to keep it: for work folders that
// must not outlive a failed step.

#include "shared/filesystem/path.h"

#include <string>

namespace zorvant::filesystem {

class FolderRemovalGuard {
public:
    FolderRemovalGuard(std::string label, path folder) : mLabel(std::move(label)), mFolder(std::move(folder)) {}
    ~FolderRemovalGuard() { remove_now(); }
    FolderRemovalGuard(const FolderRemovalGuard &) = delete;
    FolderRemovalGuard &operator=(const FolderRemovalGuard &) = delete;

    void keep() { mKeep = true; }
    const std::string &label() const { return mLabel; }
    const filesystem::path &folder() const { return mFolder; }

    // Unless kept or already done: removes the tree (failures are ignored) and forgets the folder.
    void remove_now();

private:
    std::string mLabel;
    filesystem::path mFolder;
    bool mKeep = false;
};

} // namespace zorvant::filesystem
