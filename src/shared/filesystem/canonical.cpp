#include "shared/filesystem/canonical.h"

#include "shared/filesystem/operations.h"

namespace zorvant::filesystem {

namespace {

// A 32nd pass is refused: 31 resolutions of links or shortcuts are allowed in one walk.
constexpr int kMaxPasses = 31;

const path &dotPath() {
    static const path dot(u".");
    return dot;
}

const path &dotDotPath() {
    static const path dotDot(u"..");
    return dotDot;
}

} // namespace

path canonical(const path &p, std::error_code &ec) { return detail::vfs_canonical(p, path(), ec); }

namespace detail {

path append_remaining(path base, path::iterator position, path::iterator last) {
    for (++position; position != last; ++position) {
        base = base / *position;
    }
    return base;
}

path vfs_canonical(const path &p, const path &, std::error_code &ec) {
    ec.clear();
    path source;
    if (p.is_absolute()) {
        source = p;
    } else {
        const path current = current_path(ec);
        if (ec) {
            return path();
        }
        source = absolute(p, current, ec);
        if (ec) {
            return path();
        }
    }
    // ".." stops at the root. For a relative argument that is the root of the walked path: the
    // argument's own root (empty, or a root name alone) would let ".." climb out of the absolute
    // form and leave a relative result that names a file of the current folder instead.
    const path root = p.is_absolute() ? p.root_path() : source.root_path();

    path result;
    for (int passes = 0;; ++passes) {
        if (passes == kMaxPasses) {
            ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
            return path();
        }
        result.clear();
        bool resolved = false;
        path next;
        const path::iterator last = source.end();
        for (path::iterator it = source.begin(); it != last; ++it) {
            const path &element = *it;
            if (element.compare(dotDotPath()) == 0) {
                if (result.compare(root) == 0) {
                    continue;
                }
                if (result.empty()) {
                    ec = std::make_error_code(std::errc::no_such_file_or_directory);
                    return path();
                }
                result.remove_filename();
                continue;
            }
            if (element.compare(dotPath()) == 0 && std::next(it) != last) {
                continue;
            }
            const path candidate = result / element;
            const file_status s = symlink_status(candidate, ec);
            if (s.type == file_type::not_found) {
                ec = std::make_error_code(std::errc::no_such_file_or_directory);
                return path();
            }
            if (s.type == file_type::symlink) {
                const path target = read_symlink(candidate, ec);
                if (ec) {
                    return path();
                }
                next = append_remaining(target.is_absolute() ? target : candidate.parent_path() / target, it, last);
                resolved = true;
                break;
            }
            std::error_code shortcutError;
            const path target = resolve_shortcut(candidate, shortcutError);
            if (!shortcutError && !target.empty()) {
                next = append_remaining(target, it, last);
                resolved = true;
                break;
            }
            result = candidate;
        }
        if (!resolved) {
            return result;
        }
        source = std::move(next);
    }
}

} // namespace detail
} // namespace zorvant::filesystem
