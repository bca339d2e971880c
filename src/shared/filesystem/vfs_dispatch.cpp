/*
 * Routes file operations on virtual paths to the filesystem registered for their root name. Each
 * vfs_ operation wraps its call in a lambda and hands it to dispatch, which tests the root name,
 * looks it up and runs the lambda with the inner path. An empty optional sends the caller to the
 * real filesystem; an engaged one is final, even when the operation failed. register_filesystem
 * and unregister_filesystem change the shared registry that dispatch reads.
 */
#include "shared/filesystem/vfs_dispatch.h"

#include "diagnostics/log_line.h"
#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/file.h"

namespace zorvant::filesystem {

// The answer of a filesystem without a listing of its own; vfs_make_dir_iter passes the null
// iterator on in an engaged optional, with ec set.
std::unique_ptr<detail::IDirIterImpl> IFilesystem::make_dir_iter(const path &, std::error_code &ec) {
    ec = std::make_error_code(std::errc::function_not_supported);
    return nullptr;
}

namespace detail {

namespace {

void logUnhandled(const path &rootName) {
    auto factory = logging::logLineFactory().load();
    logging::LogLine line = factory(logging::kSpdlogErr, logging::defaultCategory());
    line << "unhandled virtual filesystem: " << rootName;
}

// One registry lookup on the first path; the callable runs the operation on the registered
// filesystem. A second path of the operation is converted by the callable with the same rule: only
// the first path decides where the operation goes.
template <typename Result, typename Operation>
std::optional<Result> dispatch(const path &p, std::error_code *ec, Result refused, Operation &&operation) {
    // With "//<mem>" registered, "//<mem>/a" runs the operation on "/a"; a plain "/a" has no
    // virtual root and gives nullopt with ec untouched.
    const path rootName = p.root_name();
    if (!is_vfs_root_name(rootName.native())) {
        return std::nullopt;
    }
    if (IFilesystem *filesystem = find_vfs(rootName)) {
        // ec is not cleared here: the registered filesystem reports its outcome through the ec
        // that the lambda captured.
        return std::optional<Result>(operation(*filesystem, vfs_inner_path(p)));
    }
    logUnhandled(rootName);
    // vfs_open_file passes no ec, so its null result is the only sign of a refusal to its caller.
    if (ec) {
        *ec = unhandled_vfs_error();
    }
    return std::optional<Result>(std::move(refused));
}

} // namespace

VfsRegistry &vfs_registry() {
    // 8 is a starting minimum of buckets, not a limit; the map grows once it holds more entries
    // than buckets.
    static VfsRegistry registry = [] {
        VfsRegistry made(8);
        made.max_load_factor(1.0f);
        return made;
    }();
    return registry;
}

bool is_vfs_root_name(std::u16string_view rootName) {
    // The size test comes first so that index 2 exists. "//<a" passes and "//server" does not; a
    // closing '>' is not looked for.
    return rootName.size() > 2 && rootName[0] == u'/' && rootName[1] == u'/' && rootName[2] == u'<';
}

path vfs_inner_path(const path &p) { return p.root_directory() / path(relative_path_string(p)); }

// The registry keeps ownership: the pointer dies when the root is unregistered or registered anew.
// Null means unregistered, since register_filesystem refuses a null filesystem.
IFilesystem *find_vfs(const path &rootName) {
    VfsRegistry &registry = vfs_registry();
    const auto found = registry.find(rootName);
    return found == registry.end() ? nullptr : found->second.get();
}

std::error_code unhandled_vfs_error() { return std::make_error_code(std::errc::no_such_device); }

// The refused status is none rather than not_found, so an unregistered root does not read as a
// missing file.
std::optional<file_status> vfs_status(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, file_status(file_type::none, perms::unknown),
                    [&](IFilesystem &fs, const path &inner) { return fs.status(inner, ec); });
}

std::optional<file_status> vfs_symlink_status(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, file_status(file_type::none, perms::unknown),
                    [&](IFilesystem &fs, const path &inner) { return fs.symlink_status(inner, ec); });
}

std::optional<uint64_t> vfs_file_size(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, uint64_t(0), [&](IFilesystem &fs, const path &inner) { return fs.file_size(inner, ec); });
}

std::optional<uint64_t> vfs_hard_link_count(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, uint64_t(0),
                    [&](IFilesystem &fs, const path &inner) { return fs.hard_link_count(inner, ec); });
}

std::optional<file_time_type> vfs_last_write_time(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, file_time_type(0),
                    [&](IFilesystem &fs, const path &inner) { return fs.last_write_time(inner, ec); });
}

// An engaged result only says that the call was routed here; whether the time was set has to be
// read from ec.
std::optional<handled> vfs_last_write_time_set(const path &p, file_time_type time, std::error_code &ec) {
    return dispatch(p, &ec, handled(), [&](IFilesystem &fs, const path &inner) {
        fs.last_write_time(inner, time, ec);
        return handled();
    });
}

std::optional<handled> vfs_permissions(const path &p, perms prms, std::error_code &ec) {
    return dispatch(p, &ec, handled(), [&](IFilesystem &fs, const path &inner) {
        fs.permissions(inner, prms, ec);
        return handled();
    });
}

std::optional<bool> vfs_create_directory(const path &p, const path &templateFolder, std::error_code &ec) {
    return dispatch(p, &ec, false, [&](IFilesystem &fs, const path &inner) {
        return fs.create_directory(inner, vfs_inner_path(templateFolder), ec);
    });
}

std::optional<bool> vfs_create_directories(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, false,
                    [&](IFilesystem &fs, const path &inner) { return fs.create_directories(inner, ec); });
}

// Copying "//<mem>/a" to "//<mem>/b" becomes a copy of "/a" to "/b" inside that filesystem. A from
// without a virtual root gives nullopt, whatever to is.
std::optional<bool> vfs_copy_file(const path &from, const path &to, copy_options options, std::error_code &ec) {
    return dispatch(from, &ec, false, [&](IFilesystem &fs, const path &inner) {
        return fs.copy_file(inner, vfs_inner_path(to), options, ec);
    });
}

std::optional<handled> vfs_copy_symlink(const path &from, const path &to, std::error_code &ec) {
    return dispatch(from, &ec, handled(), [&](IFilesystem &fs, const path &inner) {
        fs.copy_symlink(inner, vfs_inner_path(to), ec);
        return handled();
    });
}

std::optional<bool> vfs_equivalent(const path &p1, const path &p2, std::error_code &ec) {
    return dispatch(p1, &ec, false,
                    [&](IFilesystem &fs, const path &inner) { return fs.equivalent(inner, vfs_inner_path(p2), ec); });
}

std::optional<bool> vfs_remove(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, false, [&](IFilesystem &fs, const path &inner) { return fs.remove(inner, ec); });
}

// 0 is also the refused value, so only ec tells a refusal from a removal that found nothing.
std::optional<uint64_t> vfs_remove_all(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, uint64_t(0), [&](IFilesystem &fs, const path &inner) { return fs.remove_all(inner, ec); });
}

std::optional<handled> vfs_rename(const path &from, const path &to, std::error_code &ec) {
    return dispatch(from, &ec, handled(), [&](IFilesystem &fs, const path &inner) {
        fs.rename(inner, vfs_inner_path(to), ec);
        return handled();
    });
}

// move_to_trash tests whether the optional is engaged, not its value, so a false from here is
// final and the user's own trash is not tried.
std::optional<bool> vfs_move_to_trash(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, false, [&](IFilesystem &fs, const path &inner) { return fs.move_to_trash(inner, ec); });
}

std::optional<path> vfs_read_symlink(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, path(), [&](IFilesystem &fs, const path &inner) { return fs.read_symlink(inner, ec); });
}

std::optional<handled> vfs_resize_file(const path &p, uint64_t size, std::error_code &ec) {
    return dispatch(p, &ec, handled(), [&](IFilesystem &fs, const path &inner) {
        fs.resize_file(inner, size, ec);
        return handled();
    });
}

std::optional<bool> vfs_is_hidden(const path &p, std::error_code &ec) {
    return dispatch(p, &ec, false, [&](IFilesystem &fs, const path &inner) { return fs.is_hidden(inner, ec); });
}

std::optional<bool> vfs_set_hidden(const path &p, bool hidden, std::error_code &ec) {
    return dispatch(p, &ec, false,
                    [&](IFilesystem &fs, const path &inner) { return fs.set_hidden(inner, hidden, ec); });
}

// open_file takes no path, so the lambda ignores the inner one; the path only selects the
// filesystem.
std::optional<std::unique_ptr<IFileImpl>> vfs_open_file(const path &p) {
    return dispatch(p, nullptr, std::unique_ptr<IFileImpl>(),
                    [&](IFilesystem &fs, const path &) { return fs.open_file(); });
}

std::optional<std::unique_ptr<IDirIterImpl>> vfs_make_dir_iter(const path &p, std::error_code &ec) {
    // The listing gets the full path so that its entries keep the root name.
    return dispatch(p, &ec, std::unique_ptr<IDirIterImpl>(),
                    [&](IFilesystem &fs, const path &) { return fs.make_dir_iter(p, ec); });
}

} // namespace detail

// The name must be a bare root: "//<mem>/a" is refused because its root name is only "//<mem>",
// and dispatch, which looks up root names, could not find such a key.
bool register_filesystem(const path &rootName, std::unique_ptr<IFilesystem> filesystem) {
    if (!detail::is_vfs_root_name(rootName.native()) || rootName.compare(rootName.root_name()) != 0 || !filesystem) {
        return false;
    }
    // Assigning over an existing entry destroys the filesystem held there, so no operation may
    // still be using it.
    detail::vfs_registry()[rootName] = std::move(filesystem);
    return true;
}

// Erasing destroys the filesystem too. Later operations on this root are refused by dispatch, not
// sent to the real filesystem.
bool unregister_filesystem(const path &rootName) { return detail::vfs_registry().erase(rootName) != 0; }

} // namespace zorvant::filesystem
