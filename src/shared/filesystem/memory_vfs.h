#pragma once
// A filesystem kept in memory: folders and files in a tree, registered under a virtual root name
// ("//<mem>") so that every operation, file stream and listing on paths of that root lands here.
// It serves tests and scratch work that must not touch the disk.
//
// Inner paths begin with the root directory, whose element is "/"; that element resolves like any
// other name, so the unnamed top folder holds one folder named "/", the root of all absolute inner
// paths. The trash is "/.trash" below it.

#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/ifilesystem.h"

#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

namespace zorvant::filesystem {

struct FSNode {
    file_type mType = file_type::directory;
    file_time_type mLastWriteTime = 0;
    uint64_t mSize = 0;
    perms mPermissions = perms::unknown;
    std::unordered_map<std::string, std::shared_ptr<FSNode>> mChildren;
    std::string mContent;
    bool mHidden = false;
};

class MemoryFilesystem final : public IFilesystem {
public:
    MemoryFilesystem();
    ~MemoryFilesystem() override;

    std::unique_ptr<detail::IFileImpl> open_file() override;
    path current_path(std::error_code &ec) override;
    void current_path(const path &p, std::error_code &ec) override;
    // Not offered: the empty path with function_not_supported.
    path canonical(const path &p, const path &base, std::error_code &ec) override;
    bool copy_file(const path &from, const path &to, copy_options options, std::error_code &ec) override;
    // There are no links: these give function_not_supported.
    void copy_symlink(const path &from, const path &to, std::error_code &ec) override;
    // The template folder is ignored: nodes have no attributes to copy.
    bool create_directory(const path &p, const path &templateFolder, std::error_code &ec) override;
    bool create_directory(const path &p, std::error_code &ec) override;
    // True also when everything existed, and when the last element names an existing file.
    bool create_directories(const path &p, std::error_code &ec) override;
    void create_directory_symlink(const path &to, const path &link, std::error_code &ec) override;
    void create_hard_link(const path &to, const path &link, std::error_code &ec) override;
    void create_symlink(const path &to, const path &link, std::error_code &ec) override;
    bool equivalent(const path &p1, const path &p2, std::error_code &ec) override;
    uint64_t file_size(const path &p, std::error_code &ec) override;
    uint64_t hard_link_count(const path &p, std::error_code &ec) override;
    void last_write_time(const path &p, file_time_type time, std::error_code &ec) override;
    file_time_type last_write_time(const path &p, std::error_code &ec) override;
    // Nodes keep no permissions to change: function_not_supported.
    void permissions(const path &p, perms prms, std::error_code &ec) override;
    path read_symlink(const path &p, std::error_code &ec) override;
    bool remove(const path &p, std::error_code &ec) override;
    uint64_t remove_all(const path &p, std::error_code &ec) override;
    // Into "/.trash", renamed "<name>-1" ... "<name>-32" when the name is taken there.
    bool move_to_trash(const path &p, std::error_code &ec) override;
    // Moving a folder into its own subtree would cut it off the tree: invalid_argument.
    void rename(const path &from, const path &to, std::error_code &ec) override;
    void resize_file(const path &p, uint64_t size, std::error_code &ec) override;
    space_info space(const path &p, std::error_code &ec) override;
    // A path that resolves to nothing is not_found with the error code cleared.
    file_status status(const path &p, std::error_code &ec) override;
    file_status symlink_status(const path &p, std::error_code &ec) override;
    // A name beginning with '.' is hidden without a stored flag.
    bool is_hidden(const path &p, std::error_code &ec) override;
    path trash_folder() override;
    // "/.trash", made when missing; the empty path with the error when it cannot be made.
    path trash_folder(std::error_code &ec);
    bool set_hidden(const path &p, bool hidden, std::error_code &ec) override;
    bool hidden_attribute(const path &p, std::error_code &ec) override;
    std::unique_ptr<detail::IDirIterImpl> make_dir_iter(const path &fullPath, std::error_code &ec) override;

    // The whole tree as text between two lines of 65 dashes: folders end in "/", files show
    // " [<seconds>, <size>by]", each level indented by two more blanks.
    std::ostream &dump(std::ostream &os) const;
    std::shared_ptr<FSNode> root() const { return mRoot; }

private:
    std::shared_ptr<FSNode> mRoot;
    path mCurrentPath;
};

// A file stream of the in-memory filesystem. Written bytes reach the node at close.
class MemoryVfsFileImpl final : public detail::IFileImpl {
public:
    explicit MemoryVfsFileImpl(MemoryFilesystem *filesystem);
    ~MemoryVfsFileImpl() override;

    std::iostream &open(const path &p, std::ios_base::openmode mode, std::error_code &ec) override;
    bool isOpen() const override { return mState != 0; }
    void close(std::error_code &ec) override;

private:
    MemoryFilesystem *mFilesystem; // the filesystem outlives its streams; not owned
    std::stringstream mStream;
    int32_t mState = 0; // 0 closed, 1 reading, 2 writing, 3 reading and writing
    std::shared_ptr<FSNode> mNode;
};

namespace detail {

// The listing of a folder of a MemoryFilesystem; fs of another kind throws std::bad_cast.
std::unique_ptr<IDirIterImpl> make_memory_vfs_dir_iter(IFilesystem &fs, const path &p, std::error_code &ec);

// Walks p from start; with create, missing elements become folders. Null with the error when an
// element is missing or something on the way is not a folder.
std::shared_ptr<FSNode> resolve(const std::shared_ptr<FSNode> &start, const path &p, std::error_code &ec, bool create);
uint64_t count_descendants(const FSNode &node);

} // namespace detail

} // namespace zorvant::filesystem
