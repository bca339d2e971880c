/*
 * Answers file operations by asking the virtual-filesystem dispatch first and, when it does not
 * claim the path, running a Boost.Filesystem call on the path's UTF-8 form. The helpers onReal and
 * onReal2 carry that second half: they convert the paths, run a lambda and translate its error
 * code, while the lambda picks the value returned on failure. copy_file and a rename across
 * devices share copyRegularFile, which chooses between Boost's copy and one by bytes. The forms
 * without an error code, near the end, wrap the others and either throw or drop the code. No state
 * is kept between calls.
 */
#include "shared/filesystem/operations.h"

#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/filesystem_error.h"
#include "shared/filesystem/path_utilities.h"
#include "shared/filesystem/vfs_dispatch.h"
#include "shared/string/assert.h"

#include "platform/file_copy.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <optional>
#include <string>

namespace bfs = boost::filesystem;

namespace zorvant::filesystem {

namespace detail {

// Success must come back as the default code, value 0 in the system category, whatever category
// Boost used for it. Generic codes stay generic; a failure of another category keeps its number
// and is filed under the system category, so EXDEV or ENOTSUP set by the lambdas below arrive as
// plain errno values.
std::error_code from_boost_error(const boost::system::error_code &ec) {
    if (!ec) {
        return std::error_code();
    }
    if (ec.category() == boost::system::generic_category()) {
        return std::error_code(ec.value(), std::generic_category());
    }
    return std::error_code(ec.value(), std::system_category());
}

// Leaves ec untouched on success, so a caller that needs it clear has to clear it or overwrite it
// afterwards, as onReal does. Catching here also matters to status and symlink_status: they are
// noexcept, and an exception from the conversion would end the program.
bool to_boost_path(const path &p, bfs::path &out, std::error_code &ec) {
    try {
        out = bfs::path(p.u8string());
        return true;
    } catch (const std::exception &) {
        ec = std::make_error_code(std::errc::illegal_byte_sequence);
        return false;
    }
}

// The way back from the system's bytes, with the same contract: ec is written only on failure.
// Callers therefore test their own ec first and then call this, in one condition.
bool from_boost_path(const bfs::path &p, path &out, std::error_code &ec) {
    try {
        out = u8path(p.native());
        return true;
    } catch (const std::exception &) {
        ec = std::make_error_code(std::errc::illegal_byte_sequence);
        return false;
    }
}

file_type from_boost_file_type(int boostType) {
    switch (boostType) {
    case bfs::status_error:
        return file_type::none;
    case bfs::file_not_found:
        return file_type::not_found;
    case bfs::regular_file:
        return file_type::regular;
    case bfs::directory_file:
        return file_type::directory;
    case bfs::symlink_file:
        return file_type::symlink;
    case bfs::block_file:
        return file_type::block;
    case bfs::character_file:
        return file_type::character;
    case bfs::fifo_file:
        return file_type::fifo;
    case bfs::socket_file:
        return file_type::socket;
    default:
        return file_type::unknown; // reparse_file and type_unknown too
    }
}

// The reverse of from_boost_file_type, except that types without a counterpart collapse: a
// reparse_file becomes unknown there and comes back from here as type_unknown.
int to_boost_file_type(file_type type) {
    switch (type) {
    case file_type::none:
        return bfs::status_error;
    case file_type::not_found:
        return bfs::file_not_found;
    case file_type::regular:
        return bfs::regular_file;
    case file_type::directory:
        return bfs::directory_file;
    case file_type::symlink:
        return bfs::symlink_file;
    case file_type::block:
        return bfs::block_file;
    case file_type::character:
        return bfs::character_file;
    case file_type::fifo:
        return bfs::fifo_file;
    case file_type::socket:
        return bfs::socket_file;
    default:
        return bfs::type_unknown;
    }
}

// Permission bits cross over by number, not by name, so perms and bfs::perms must keep the same
// bit values; 0644 on one side has to mean 0644 on the other.
file_status from_boost_file_status(const bfs::file_status &status) {
    return file_status(from_boost_file_type(status.type()), perms(static_cast<uint32_t>(status.permissions())));
}

bfs::file_status to_boost_file_status(file_status status) {
    return bfs::file_status(static_cast<bfs::file_type>(to_boost_file_type(status.type)),
                            static_cast<bfs::perms>(static_cast<uint32_t>(status.permissions)));
}

// Builds a small attribute word from mode, name and type, then tests it against mask; one matching
// bit is enough. The file has to be reachable even when only its name matters: a missing ".x" ends
// with the error from bfs::status instead of counting as hidden.
bool has_attribute(const path &p, uint32_t mask, std::error_code &ec) {
    bfs::path native;
    if (!to_boost_path(p, native, ec)) {
        return false;
    }
    boost::system::error_code bec;
    const bfs::file_status status = bfs::status(native, bec);
    if (bec) {
        ec = from_boost_error(bec);
        return false;
    }
    ec.clear();
    uint32_t attributes = 0;
    // Only the owner's bit counts. A mode of 0464 is read-only here although the group may write.
    if ((status.permissions() & bfs::owner_write) == 0) {
        attributes |= kAttributeReadOnly;
    }
    // The two special names "." and ".." start with a dot but name folders in use, so they are
    // kept out; ".git" is hidden, "a.b" is not.
    const std::u16string name = filename_of(p).native();
    if (!name.empty() && name[0] == u'.' && name != u"." && name != u"..") {
        attributes |= kAttributeHidden;
    }
    if (status.type() == bfs::directory_file) {
        attributes |= kAttributeDirectory;
    }
    return (attributes & mask) != 0;
}

// Both branches end in native_form, so even an absolute path may come back changed; absolute_from,
// in contrast, returns an absolute p exactly as given.
path full_path_name(const path &p, std::error_code &ec) {
    if (p.is_absolute()) {
        ec.clear();
        return native_form(p);
    }
    const path current = current_path(ec);
    if (ec) {
        return path();
    }
    return native_form(current / p);
}

path absolute_from(const path &p, const path &base, std::error_code &ec) {
    if (p.is_absolute()) {
        ec.clear();
        return p;
    }
    const path b = base.empty() ? current_path(ec) : base;
    if (ec) {
        return path();
    }
    // The base may itself be relative. absolute then calls back into this function with the
    // current folder as base, and because that folder is absolute the recursion stops there.
    const path absoluteBase = absolute(b, ec);
    if (ec) {
        return path();
    }
    if (p.has_root_name()) {
        // A root name without a root directory ("//name" alone): the base's folders below that name.
        return p.root_name() / absoluteBase.root_directory() / absoluteBase.relative_path() / p.relative_path();
    }
    return absoluteBase / p;
}

path resolve_shortcut(const path &, std::error_code &ec) {
    ec = std::make_error_code(std::errc::not_supported);
    return path();
}

} // namespace detail

namespace {

using detail::from_boost_error;
using detail::to_boost_path;

// Runs a Boost operation on the UTF-8 form of p and stores its converted error code.
template <typename Result, typename Operation>
Result onReal(const path &p, std::error_code &ec, Result failed, Operation &&operation) {
    // When the text cannot be converted the operation does not run, and this is the one case where
    // the caller's failed value is used.
    bfs::path native;
    if (!to_boost_path(p, native, ec)) {
        return failed;
    }
    boost::system::error_code bec;
    // The operation's result is passed on even when bec is set. Each lambda thus has to return its
    // own failure value, and status can hand back Boost's not_found together with the error.
    Result result = operation(native, bec);
    ec = from_boost_error(bec);
    return result;
}

// The two-path form of onReal. The first path that cannot be converted sets ec and ends the call,
// so the operation sees either two good paths or none.
template <typename Result, typename Operation>
Result onReal2(const path &p1, const path &p2, std::error_code &ec, Result failed, Operation &&operation) {
    bfs::path native1;
    bfs::path native2;
    if (!to_boost_path(p1, native1, ec) || !to_boost_path(p2, native2, ec)) {
        return failed;
    }
    boost::system::error_code bec;
    Result result = operation(native1, native2, bec);
    ec = from_boost_error(bec);
    return result;
}

[[noreturn]] void throwFailed(const char *operation, const path &p, std::error_code ec) {
    throw filesystem_error(std::string(operation) + "() failed", p, ec);
}

// The folder a new file of this path goes into: "." for a bare name.
std::string folderOf(const bfs::path &p) {
    // A bare "a.txt" has an empty parent, which is no usable name for a system call; "/d/a.txt"
    // gives "/d".
    const bfs::path parent = p.parent_path();
    return parent.empty() ? std::string(".") : parent.native();
}

// Boost's in-kernel copy refuses two devices; the platform layer copies by bytes there. keepTime
// carries the times over, as a move must.
void copyBytes(const bfs::path &from, const bfs::path &to, bool replace, bool keepTime,
               boost::system::error_code &bec) {
    // The platform call reports an errno value, with 0 for success, so the number can go into the
    // system category unchanged.
    const int error =
        zorvant::platform::copy_file_bytes(from.native(), to.native(), {.replace = replace, .keepTimes = keepTime});
    if (error != 0) {
        bec.assign(error, boost::system::system_category());
    } else {
        bec.clear();
    }
}

// Boost copies in the kernel, which refuses two devices with EXDEV, and only after it has created
// or emptied the target; so a copy that will cross devices is done by bytes from the start.
bool onDifferentDevices(const bfs::path &from, const bfs::path &to) {
    // The target's folder is asked, not the target, because a new file does not exist yet and has
    // no device of its own.
    return zorvant::platform::crosses_devices(from.native(), folderOf(to));
}

// A copy of a regular file that also crosses devices. replace allows an existing target to be replaced.
bool copyRegularFile(const bfs::path &from, const bfs::path &to, bool replace, bool keepTime,
                     boost::system::error_code &bec) {
    if (onDifferentDevices(from, to)) {
        copyBytes(from, to, replace, keepTime, bec);
        return !bec;
    }
    boost::system::error_code ignored;
    // This has to be known before Boost runs, since a refused copy may leave an empty target
    // behind that looks like one that was there before. symlink_status makes a dangling link count
    // as existing, so it is not removed below as a leftover.
    const bool targetExisted = bfs::exists(bfs::symlink_status(to, ignored));
    bfs::copy_file(from, to, replace ? bfs::copy_options::overwrite_existing : bfs::copy_options::none, bec);
    if (bec && bec.value() == EXDEV) {
        // Devices that look alike and still refuse: a target that was not there before is Boost's
        // own empty one.
        copyBytes(from, to, replace || !targetExisted, keepTime, bec);
        // Only a target that this call brought into being is removed. One that existed earlier
        // belongs to the caller and stays, whatever the copy by bytes reported.
        if (bec && !targetExisted) {
            bfs::remove(to, ignored);
        }
    }
    // Boost's copy gives the target a fresh modification time, so a move has to put the source's
    // times back once the content is there.
    if (!bec && keepTime) {
        zorvant::platform::copy_file_times(from.native(), to.native());
    }
    return !bec;
}

} // namespace

file_status status(const path &p, std::error_code &ec) noexcept {
    // The test asks whether the optional holds a value, not what the value is. A virtual
    // filesystem that fails still returns a value, with ec set, and the path must not then fall
    // through to the disk. The other operations rely on the same pattern, including those whose
    // answer is false.
    if (auto handled = detail::vfs_status(p, ec)) {
        return *handled;
    }
    // The none status given here covers only a path that cannot be converted; for a missing file
    // Boost's own status survives, with its type not_found.
    return onReal(p, ec, file_status(file_type::none, perms::unknown), [](const bfs::path &native, auto &bec) {
        return detail::from_boost_file_status(bfs::status(native, bec));
    });
}

file_status symlink_status(const path &p, std::error_code &ec) noexcept {
    if (auto handled = detail::vfs_symlink_status(p, ec)) {
        return *handled;
    }
    return onReal(p, ec, file_status(file_type::none, perms::unknown), [](const bfs::path &native, auto &bec) {
        return detail::from_boost_file_status(bfs::symlink_status(native, bec));
    });
}

// These pass on the code that status left. On a real path a missing file thus gives false with ec
// set, and a caller wanting a plain yes or no has to look at the result, not at ec.
bool exists(const path &p, std::error_code &ec) { return exists(status(p, ec)); }
bool is_directory(const path &p, std::error_code &ec) { return is_directory(status(p, ec)); }
bool is_regular_file(const path &p, std::error_code &ec) { return is_regular_file(status(p, ec)); }
// This one needs symlink_status: status follows the link and would report the type of its target.
bool is_symlink(const path &p, std::error_code &ec) { return is_symlink(symlink_status(p, ec)); }

uint64_t file_size(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_file_size(p, ec)) {
        return *handled;
    }
    constexpr uint64_t kFailed = ~uint64_t(0);
    return onReal(p, ec, kFailed, [&](const bfs::path &native, boost::system::error_code &bec) -> uint64_t {
        const uint64_t size = bfs::file_size(native, bec);
        if (bec) {
            // Boost refuses every file that is not regular with EPERM; a folder is "not supported".
            boost::system::error_code ignored;
            // The second look at the path is taken only after EPERM, to tell a folder from other
            // things without a size. A fifo keeps EPERM.
            if (bec.value() == EPERM && bfs::is_directory(native, ignored)) {
                bec.assign(ENOTSUP, boost::system::system_category());
            }
            return kFailed;
        }
        return size;
    });
}

file_time_type last_write_time(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_last_write_time(p, ec)) {
        return *handled;
    }
    return onReal(p, ec, file_time_type(0), [](const bfs::path &native, boost::system::error_code &bec) {
        const std::time_t seconds = bfs::last_write_time(native, bec);
        // The check comes before the scaling so that Boost's failure value is not multiplied into
        // something that looks like a time. A file written at second 5 gives 50,000,000.
        return bec ? file_time_type(0) : file_time_type(seconds) * kTicksPerSecond;
    });
}

void last_write_time(const path &p, file_time_type time, std::error_code &ec) {
    if (detail::vfs_last_write_time_set(p, time, ec)) {
        return;
    }
    // The lambda returns 0 only because onReal has to return something; ec is the sole outcome.
    // The other operations without a result do the same.
    onReal(p, ec, 0, [&](const bfs::path &native, boost::system::error_code &bec) {
        // Fractions of a second are lost: 19,999,999 ticks store second 1, and reading the time
        // back gives 10,000,000.
        bfs::last_write_time(native, static_cast<std::time_t>(time / kTicksPerSecond), bec);
        return 0;
    });
}

uint64_t hard_link_count(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_hard_link_count(p, ec)) {
        return *handled;
    }
    constexpr uint64_t kFailed = ~uint64_t(0);
    return onReal(p, ec, kFailed, [](const bfs::path &native, boost::system::error_code &bec) -> uint64_t {
        const uint64_t count = bfs::hard_link_count(native, bec);
        return bec ? kFailed : count;
    });
}

bool equivalent(const path &p1, const path &p2, std::error_code &ec) {
    if (auto handled = detail::vfs_equivalent(p1, p2, ec)) {
        return *handled;
    }
    return onReal2(p1, p2, ec, false, [](const bfs::path &a, const bfs::path &b, boost::system::error_code &bec) {
        return bfs::equivalent(a, b, bec);
    });
}

void permissions(const path &p, perms prms, std::error_code &ec) {
    if (detail::vfs_permissions(p, prms, ec)) {
        return;
    }
    constexpr uint32_t kWriteBits = 0222;
    onReal(p, ec, 0, [&](const bfs::path &native, boost::system::error_code &bec) {
        // Both calls change just the named bits and leave the rest of the mode alone. The pair is
        // not symmetric: 0664 with prms 0444 becomes 0444, and a later request with a write bit
        // gives 0644, since group write is not restored.
        if ((static_cast<uint32_t>(prms) & kWriteBits) != 0) {
            bfs::permissions(native, bfs::add_perms | bfs::owner_write, bec);
        } else {
            bfs::permissions(native, bfs::remove_perms | bfs::owner_write | bfs::group_write | bfs::others_write, bec);
        }
        return 0;
    });
}

path read_symlink(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_read_symlink(p, ec)) {
        return *handled;
    }
    bfs::path target = onReal(p, ec, bfs::path(), [](const bfs::path &native, boost::system::error_code &bec) {
        return bfs::read_symlink(native, bec);
    });
    path result;
    // Two failures meet here: the link could not be read, or its target is not valid UTF-8. The
    // order matters because a target is only worth converting when ec is clear.
    if (ec || !detail::from_boost_path(target, result, ec)) {
        return path();
    }
    return result;
}

path current_path(std::error_code &ec) {
    boost::system::error_code bec;
    const bfs::path current = bfs::current_path(bec);
    ec = from_boost_error(bec);
    path result;
    if (ec || !detail::from_boost_path(current, result, ec)) {
        return path();
    }
    return result;
}

path absolute(const path &p, std::error_code &ec) {
    if (p.is_absolute()) {
        ec.clear();
        return p;
    }
    const path current = current_path(ec);
    if (ec) {
        return path();
    }
    return detail::absolute_from(p, current, ec);
}

// The two branches differ in more than the base. With the base "/x", "a/../b" keeps its dots and
// becomes "/x/a/../b"; with an empty base and "/x" as the current folder the result is normalised
// to "/x/b".
path absolute(const path &p, const path &base, std::error_code &ec) {
    return base.empty() ? detail::full_path_name(p, ec) : detail::absolute_from(p, base, ec);
}

bool create_directory(const path &p, const path &templateFolder, std::error_code &ec) {
    if (auto handled = detail::vfs_create_directory(p, templateFolder, ec)) {
        return *handled;
    }
    // Boost's two-path form reads the permissions from an existing folder, so an empty template
    // cannot be passed to it and takes the plain form instead.
    if (templateFolder.empty()) {
        return onReal(p, ec, false, [](const bfs::path &native, boost::system::error_code &bec) {
            return bfs::create_directory(native, bec);
        });
    }
    return onReal2(p, templateFolder, ec, false,
                   [](const bfs::path &native, const bfs::path &existing, boost::system::error_code &bec) {
                       return bfs::create_directory(native, existing, bec);
                   });
}

bool create_directory(const path &p, std::error_code &ec) { return create_directory(p, path(), ec); }

bool create_directories(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_create_directories(p, ec)) {
        return *handled;
    }
    return onReal(p, ec, false, [](const bfs::path &native, boost::system::error_code &bec) {
        return bfs::create_directories(native, bec);
    });
}

bool copy_file(const path &from, const path &to, copy_options options, std::error_code &ec) {
    // Stands before the dispatch so that virtual and real paths are held to the same options.
    ZRV_ASSERT(!((options & copy_options::skip_existing) != 0 || (options & copy_options::update_existing) != 0));
    if (auto handled = detail::vfs_copy_file(from, to, options, ec)) {
        return *handled;
    }
    const bool overwrite = (options & copy_options::overwrite_existing) != 0;
    // The lambda's bool is dropped and the answer taken from ec, which also covers a path that
    // could not be converted. keepTime is false because a copy, unlike a move, counts as newly
    // written.
    onReal2(from, to, ec, false, [&](const bfs::path &a, const bfs::path &b, boost::system::error_code &bec) {
        return copyRegularFile(a, b, overwrite, false, bec);
    });
    return !ec;
}

void copy_symlink(const path &from, const path &to, std::error_code &ec) {
    if (detail::vfs_copy_symlink(from, to, ec)) {
        return;
    }
    onReal2(from, to, ec, 0, [](const bfs::path &a, const bfs::path &b, boost::system::error_code &bec) {
        bfs::copy_symlink(a, b, bec);
        return 0;
    });
}

void rename(const path &from, const path &to, std::error_code &ec) {
    if (detail::vfs_rename(from, to, ec)) {
        return;
    }
    onReal2(from, to, ec, 0, [](const bfs::path &a, const bfs::path &b, boost::system::error_code &bec) {
        bfs::rename(a, b, bec);
        // A move may cross filesystems; rename(2) cannot, so a file is copied and the source removed.
        if (bec && bec.value() == EXDEV) {
            boost::system::error_code statusError;
            // Asked without following links, so a link is not replaced by a copy of its target.
            // Folders and links keep the EXDEV error, and the caller has to move them some other
            // way.
            if (bfs::is_regular_file(bfs::symlink_status(a, statusError))) {
                bec.clear();
                // Replacing is allowed because rename(2) replaces too. The source goes only after
                // a complete copy: if the copy fails the source is intact and bec holds that
                // error, and if the removal fails both files exist and its error is reported.
                if (copyRegularFile(a, b, true, true, bec)) {
                    bfs::remove(a, bec);
                }
            }
        }
        return 0;
    });
}

bool remove(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_remove(p, ec)) {
        return *handled;
    }
    return onReal(p, ec, false,
                  [](const bfs::path &native, boost::system::error_code &bec) { return bfs::remove(native, bec); });
}

uint64_t remove_all(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_remove_all(p, ec)) {
        return *handled;
    }
    return detail::remove_all_real(p, ec);
}

namespace detail {

uint64_t remove_all_real(const path &p, std::error_code &ec) {
    constexpr uint64_t kFailed = ~uint64_t(0);
    // For a plain file nothing else writes ec before it is tested below, so a code left by an
    // earlier call would make the removal fail.
    ec.clear();
    // Kept apart from ec on purpose: a missing path must not fail here but go on to Boost, which
    // removes nothing and reports 0 without error.
    std::error_code statusError;
    if (is_directory(status(p, statusError))) {
        // A folder without owner write cannot lose its entries; files keep their permissions.
        permissions(p, perms::owner_write, ec);
        // The walk finishes before anything is deleted. An error during it returns with no entry
        // removed, though folders already visited keep their added write bit.
        for (recursive_directory_iterator it(p, ec); !ec && !it.at_end(); it.increment(ec)) {
            if (is_directory((*it).status(ec)) && !ec) {
                permissions((*it).path(), perms::owner_write, ec);
            }
        }
    }
    if (ec) {
        return kFailed;
    }
    return onReal(p, ec, kFailed, [](const bfs::path &native, boost::system::error_code &bec) -> uint64_t {
        const uint64_t count = bfs::remove_all(native, bec);
        // A count from an interrupted removal is not passed on; some entries may be gone by then.
        // On success the folder itself counts, so a folder with two files gives 3.
        return bec ? kFailed : count;
    });
}

} // namespace detail

void resize_file(const path &p, uint64_t size, std::error_code &ec) {
    if (detail::vfs_resize_file(p, size, ec)) {
        return;
    }
    onReal(p, ec, 0, [&](const bfs::path &native, boost::system::error_code &bec) {
        bfs::resize_file(native, size, bec);
        return 0;
    });
}

bool is_hidden(const path &p, std::error_code &ec) {
    if (auto handled = detail::vfs_is_hidden(p, ec)) {
        return *handled;
    }
    return detail::has_attribute(p, detail::kAttributeHidden, ec);
}

bool set_hidden(const path &p, bool hidden, std::error_code &ec) {
    if (auto handled = detail::vfs_set_hidden(p, hidden, ec)) {
        return *handled;
    }
    // Nothing is changed on disk; the present state is just compared with the wish. ".a" with
    // hidden true succeeds, "a" with hidden true is refused, and a path that cannot be read fails
    // with its own error.
    const bool isHidden = detail::has_attribute(p, detail::kAttributeHidden, ec);
    if (ec) {
        return false;
    }
    if (isHidden != hidden) {
        ec = std::make_error_code(std::errc::operation_not_supported);
        return false;
    }
    return true;
}

namespace {

// The read-only state of a virtual path, from the permissions of its status; nullopt for a real path.
std::optional<bool> vfsReadOnly(const path &p, std::error_code &ec) {
    // The outer optional separates "not a virtual path" from an answer. An engaged false may also
    // mean failure, so callers have to look at ec as well.
    const std::optional<file_status> status = detail::vfs_status(p, ec);
    if (!status) {
        return std::nullopt;
    }
    if (ec) {
        return false;
    }
    // A virtual filesystem may report a missing path as not_found with ec cleared, as the
    // in-memory one does, so the error has to be supplied here.
    if (!exists(*status)) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    // unknown means that the filesystem keeps no permissions, which counts as writable. With known
    // permissions, 0444 has no owner write bit and is read-only, while 0644 is not.
    return status->permissions != perms::unknown && (status->permissions & perms::owner_write) == perms::none;
}

} // namespace

bool is_read_only(const path &p, std::error_code &ec) {
    if (auto handled = vfsReadOnly(p, ec)) {
        return *handled;
    }
    return detail::has_attribute(p, detail::kAttributeReadOnly, ec);
}

bool clear_read_only(const path &p, std::error_code &ec) {
    if (auto readOnly = vfsReadOnly(p, ec)) {
        if (ec) {
            return false;
        }
        // The change is requested only when it is needed. A filesystem without permissions, such
        // as the in-memory one, answers such a request with function_not_supported, and a path
        // that is already writable would then appear to fail.
        if (*readOnly) {
            detail::vfs_permissions(p, perms::owner_write, ec);
        }
        return !ec;
    }
    return onReal(p, ec, false, [](const bfs::path &native, boost::system::error_code &bec) {
        // Adds the owner's bit and nothing else, so 0444 becomes 0644; on a file the owner can
        // already write the mode stays as it is.
        bfs::permissions(native, bfs::add_perms | bfs::owner_write, bec);
        return !bec;
    });
}

// A comparison of text only, with no access to the disk. "/a" and "/b/c" share the root "/" even
// when they lie on different devices, two relative paths share the empty root, and a path under a
// virtual root name differs from one under "/".
bool has_same_root(const path &a, const path &b, std::error_code &ec) {
    ec.clear();
    return a.root_path().compare(b.root_path()) == 0;
}

file_status status(const path &p) {
    std::error_code ec;
    const file_status result = status(p, ec);
    // A missing file is an ordinary answer for a status query, so its code is dropped and the
    // not_found status returned. The size, time and link count forms below have no such value to
    // return and throw for a missing file too.
    if (ec && result.type != file_type::not_found) {
        throwFailed("status", p, ec);
    }
    return result;
}

file_status symlink_status(const path &p) {
    std::error_code ec;
    const file_status result = symlink_status(p, ec);
    if (ec && result.type != file_type::not_found) {
        throwFailed("symlink_status", p, ec);
    }
    return result;
}

uint64_t file_size(const path &p) {
    std::error_code ec;
    const uint64_t result = file_size(p, ec);
    if (ec) {
        throwFailed("file_size", p, ec);
    }
    return result;
}

file_time_type last_write_time(const path &p) {
    std::error_code ec;
    const file_time_type result = last_write_time(p, ec);
    if (ec) {
        throwFailed("last_write_time", p, ec);
    }
    return result;
}

uint64_t hard_link_count(const path &p) {
    std::error_code ec;
    const uint64_t result = hard_link_count(p, ec);
    if (ec) {
        throwFailed("hard_link_count", p, ec);
    }
    return result;
}

bool is_directory(const path &p) {
    std::error_code ignored;
    return is_directory(p, ignored);
}

bool is_regular_file(const path &p) {
    std::error_code ignored;
    return is_regular_file(p, ignored);
}

// False is no proof that the name is free: a path whose status could not be read gives the same
// answer. Where the difference matters, the form with an error code has to be used.
bool exists(const path &p) {
    std::error_code ignored;
    return exists(p, ignored);
}

} // namespace zorvant::filesystem
