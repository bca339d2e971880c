/*
 * Streams the bytes of one regular file from source to target, and tells by the root names whether
 * two paths need that. The source's type is checked first, then the target's existence, and the
 * input is opened before the output, so a copy refused at any of these steps leaves the target
 * untouched. After the output is open, a failure takes the target away again.
 */
#include "shared/filesystem/cross_filesystem_copy.h"

#include "shared/filesystem/file.h"
#include "shared/filesystem/operations.h"
#include "shared/filesystem/vfs_dispatch.h"

#include <istream>
#include <ostream>

namespace zorvant::filesystem {

bool on_different_filesystems(const path &a, const path &b) {
    const std::u16string rootA = root_name_string(a);
    const std::u16string rootB = root_name_string(b);
    // Two differing real roots still give false; at least one of the pair has to be virtual.
    return rootA != rootB && (detail::is_vfs_root_name(rootA) || detail::is_vfs_root_name(rootB));
}

bool copy_file_across_filesystems(const path &from, const path &to, copy_options options, std::error_code &ec) {
    ec.clear();
    const file_status source = status(from, ec);
    if (ec)
        return false;
    if (source.type != file_type::regular) {
        ec = std::make_error_code(source.type == file_type::not_found ? std::errc::no_such_file_or_directory
                                                                      : std::errc::not_supported);
        return false;
    }
    std::error_code targetError;
    if ((options & copy_options::overwrite_existing) == 0 && exists(to, targetError)) {
        ec = std::make_error_code(std::errc::file_exists);
        return false;
    }
    File input(from);
    std::istream &in = input.open(std::ios::in | std::ios::binary, ec);
    if (ec)
        return false;
    File output(to);
    std::ostream &out = output.open(std::ios::out | std::ios::binary | std::ios::trunc, ec);
    if (ec) {
        std::error_code ignored;
        input.close(ignored);
        return false;
    }
    // An empty source makes << set failbit without writing anything: that is no failure.
    if (in.peek() != std::char_traits<char>::eof())
        out << in.rdbuf();
    const bool written = !in.bad() && !out.fail();
    // An error from closing the input is dropped, as its bytes are already read. The output's
    // close decides, and io_error is reported only when that close gave no error of its own.
    std::error_code closeError;
    input.close(closeError);
    output.close(ec);
    if (!ec && !written)
        ec = std::make_error_code(std::errc::io_error);
    if (ec) {
        std::error_code ignored;
        remove(to, ignored);
        return false;
    }
    return true;
}

} // namespace zorvant::filesystem
