#pragma once
// The interface of a virtual filesystem, registered under a root name of the form "//<name>". Every
// operation but make_dir_iter receives inner paths: the path without its root name.

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/path.h"

#include <memory>
#include <system_error>

namespace zorvant::filesystem {

namespace detail {
class IFileImpl;
class IDirIterImpl;
} // namespace detail

class IFilesystem {
public:
    virtual ~IFilesystem() = default;

    // A new file implementation, not yet opened; File opens it with the caller's full path.
    virtual std::unique_ptr<detail::IFileImpl> open_file() = 0;
    virtual path current_path(std::error_code &ec) = 0;
    virtual void current_path(const path &p, std::error_code &ec) = 0;
    virtual path canonical(const path &p, const path &base, std::error_code &ec) = 0;
    virtual bool copy_file(const path &from, const path &to, copy_options options, std::error_code &ec) = 0;
    virtual void copy_symlink(const path &from, const path &to, std::error_code &ec) = 0;
    virtual bool create_directory(const path &p, const path &templateFolder, std::error_code &ec) = 0;
    virtual bool create_directory(const path &p, std::error_code &ec) = 0;
    virtual bool create_directories(const path &p, std::error_code &ec) = 0;
    virtual void create_directory_symlink(const path &to, const path &link, std::error_code &ec) = 0;
    virtual void create_hard_link(const path &to, const path &link, std::error_code &ec) = 0;
    virtual void create_symlink(const path &to, const path &link, std::error_code &ec) = 0;
    virtual bool equivalent(const path &p1, const path &p2, std::error_code &ec) = 0;
    virtual uint64_t file_size(const path &p, std::error_code &ec) = 0;
    virtual uint64_t hard_link_count(const path &p, std::error_code &ec) = 0;
    virtual void last_write_time(const path &p, file_time_type time, std::error_code &ec) = 0;
    virtual file_time_type last_write_time(const path &p, std::error_code &ec) = 0;
    virtual void permissions(const path &p, perms prms, std::error_code &ec) = 0;
    virtual path read_symlink(const path &p, std::error_code &ec) = 0;
    virtual bool remove(const path &p, std::error_code &ec) = 0;
    virtual uint64_t remove_all(const path &p, std::error_code &ec) = 0;
    virtual bool move_to_trash(const path &p, std::error_code &ec) = 0;
    virtual void rename(const path &from, const path &to, std::error_code &ec) = 0;
    virtual void resize_file(const path &p, uint64_t size, std::error_code &ec) = 0;
    virtual space_info space(const path &p, std::error_code &ec) = 0;
    virtual file_status status(const path &p, std::error_code &ec) = 0;
    virtual file_status symlink_status(const path &p, std::error_code &ec) = 0;
    virtual bool is_hidden(const path &p, std::error_code &ec) = 0;
    virtual path trash_folder() = 0;
    virtual bool set_hidden(const path &p, bool hidden, std::error_code &ec) = 0;
    virtual bool hidden_attribute(const path &p, std::error_code &ec) = 0;

    // The listing of a folder of this filesystem, given the full path (root name included) so that
    // the entries keep it. A filesystem that cannot list answers null with function_not_supported.
    virtual std::unique_ptr<detail::IDirIterImpl> make_dir_iter(const path &fullPath, std::error_code &ec);
};

} // namespace zorvant::filesystem
