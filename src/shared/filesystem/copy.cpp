/*
 * Copies files, links and folder trees, touches files and removes folders. The shorter copy
 * overloads fill in defaults and end in the full one, which picks the action by the type of the
 * source; for a folder it calls detail::copy_directory, which calls copy again for the entries, so
 * the two recurse through the tree. The options, filter and callback travel along unchanged, and
 * the first error stops the walk, leaving what was already copied in place.
 */
#include "shared/filesystem/copy.h"

#include "diagnostics/log_line.h"
#include "shared/filesystem/directory_iterator.h"
#include "shared/filesystem/file.h"
#include "shared/filesystem/operations.h"
#include "shared/string/assert.h"

#include <chrono>

namespace zorvant::filesystem {

namespace {

file_time_type now() {
    using namespace std::chrono;
    // Whole ticks since the system clock's epoch, the fraction cut off; with 1000 ticks a second,
    // 1.5 s would give 1500.
    return duration_cast<duration<int64_t, std::ratio<1, kTicksPerSecond>>>(system_clock::now().time_since_epoch())
        .count();
}

void notify(const CopiedCallback &copied, const path &from, const path &to) {
    if (copied) {
        copied(from, to);
    }
}

} // namespace

void copy(const path &from, const path &to, copy_options options, const PathFilter &filter,
          const CopiedCallback &copied, std::error_code &ec) {
    // These options have no implementation here, so passing one is a caller's mistake and not a
    // run-time error.
    ZRV_ASSERT(!((options & copy_options::skip_existing) != 0 || (options & copy_options::update_existing) != 0 ||
                 (options & copy_options::copy_symlinks) != 0 || (options & copy_options::skip_symlinks) != 0 ||
                 (options & copy_options::create_symlinks) != 0 || (options & copy_options::create_hard_links) != 0));
    const bool directoriesOnly = (options & copy_options::directories_only) != 0;
    // Looks at the link itself, so a link in the source is copied as a link and never followed
    // into its target.
    const file_status s = symlink_status(from, ec);
    if (s.type == file_type::symlink) {
        if (directoriesOnly || !filter(from)) {
            return;
        }
        copy_symlink(from, to, ec);
        if (!ec) {
            notify(copied, from, to);
        }
        return;
    }
    if (s.type == file_type::directory) {
        // A folder the filter refuses is left out with everything below it; its entries are not
        // even offered to the filter.
        if (filter(from)) {
            detail::copy_directory(from, to, options, filter, copied, ec);
        }
        return;
    }
    if (s.type != file_type::regular) {
        // This replaces whatever error the status query left.
        ec = std::make_error_code(s.type == file_type::not_found ? std::errc::no_such_file_or_directory
                                                                 : std::errc::not_supported);
        return;
    }
    if (directoriesOnly || !filter(from)) {
        return;
    }
    const file_status d = symlink_status(to, ec);
    // A missing target is the normal case for a new file, so only other failures end the copy.
    if (ec && d.type != file_type::not_found) {
        return;
    }
    ec.clear();
    // A file copied onto an existing folder lands inside it: "a/x.txt" to "b" becomes "b/x.txt". A
    // source folder gets no such extra level; its entries go straight into the target.
    const path target = d.type == file_type::directory ? to / from.filename() : to;
    copy_file(from, target, options, ec);
    if (!ec) {
        notify(copied, from, target);
    }
}

void copy(const path &from, const path &to, copy_options options, const PathFilter &filter, std::error_code &ec) {
    copy(from, to, options, filter, CopiedCallback(), ec);
}

void copy(const path &from, const path &to, copy_options options, std::error_code &ec) {
    copy(
        from, to, options, [](const path &) { return true; }, CopiedCallback(), ec);
}

void copy(const path &from, const path &to, std::error_code &ec) { copy(from, to, copy_options::none, ec); }

namespace detail {

void copy_directory(const path &from, const path &to, copy_options options, const PathFilter &filter,
                    const CopiedCallback &copied, std::error_code &ec) {
    const file_status d = status(to, ec);
    if (d.type == file_type::none || d.type == file_type::not_found) {
        // The source folder is the template, so the copy gets its permissions.
        create_directory(to, from, ec);
        if (ec) {
            return;
        }
        // Only a newly made folder is reported; one that was already there is filled without a
        // call.
        notify(copied, from, to);
    }
    const bool recursive = (options & copy_options::recursive) != 0;
    for (directory_iterator it(from, ec); !ec && !it.at_end(); it.increment(ec)) {
        const directory_entry &entry = *it;
        const file_status t = entry.status(ec);
        // An entry may be a link whose target is missing; copy can still reproduce the link, so
        // not_found is let through and cleared.
        if (ec && t.type != file_type::not_found) {
            return;
        }
        ec.clear();
        // Without recursive, subfolders are skipped and files still copied. With directories_only,
        // copy drops the files itself, so both options together reproduce the bare folder tree.
        if (t.type != file_type::directory || recursive) {
            copy(entry.path(), to / entry.path().filename(), options, filter, copied, ec);
            if (ec) {
                return;
            }
        }
    }
}

} // namespace detail

// Creates the file if it is missing, otherwise only moves its write time to now; any other status
// error goes back to the caller.
void touch(const path &p, std::error_code &ec) {
    const file_status s = status(p, ec);
    if (s.type == file_type::not_found) {
        detail::create_file_by_open(File(p), ec);
    } else if (!ec) {
        last_write_time(p, now(), ec);
    }
}

void remove_folder_logged(path p) noexcept {
    try {
        if (p.empty()) {
            return;
        }
        std::error_code ec;
        const file_status s = status(p, ec);
        // A folder that is missing or cannot be queried is passed over without a warning.
        if (ec || s.type == file_type::none || s.type == file_type::not_found) {
            return;
        }
        const uint64_t removed = remove_all(p, ec);
        // The folder existed a moment ago, so a count of 0 is reported as a failure even without
        // an error code.
        if (ec || removed == 0) {
            logging::LogLine line = logging::logLineFactory().load()(logging::kSpdlogWarn, logging::defaultCategory());
            line << "could not delete folder '" << p << "'";
        }
    } catch (...) {
        // Called from clean-up paths that must not throw; a failed warning is all that is lost.
    }
}

} // namespace zorvant::filesystem
