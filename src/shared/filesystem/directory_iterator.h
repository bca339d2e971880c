#pragma once
// Folder walking: the directory entry, the one-level directory_iterator and the
// recursive_directory_iterator, built on two small implementation interfaces so that the real
// filesystem (through Boost.Filesystem) and virtual filesystems plug in alike.
//
// The recursive walk has an order of its own: within each folder it yields every entry that is not
// a folder first, in listing order, and then each sub-folder followed at once by that sub-folder's
// contents. The started folder itself is never yielded. Symbolic links take the role of shortcut
// files here, so follow_shortcuts follows links to folders as follow_directory_symlink does; a link
// that leads back to a folder the walk is already inside is yielded but not entered.

#include "shared/filesystem/file_status.h"
#include "shared/filesystem/path.h"

#include <memory>
#include <system_error>

namespace zorvant::filesystem {

enum class directory_options : uint32_t {
    none = 0,
    follow_directory_symlink = 0x1,
    skip_permission_denied = 0x2,
    follow_shortcuts = 0x4,
};

constexpr directory_options operator|(directory_options a, directory_options b) {
    return directory_options(uint32_t(a) | uint32_t(b));
}
constexpr bool any(directory_options options, directory_options bits) {
    return (uint32_t(options) & uint32_t(bits)) != 0;
}

namespace detail {

class IDirEntryImpl {
public:
    virtual ~IDirEntryImpl() = default;
    virtual std::unique_ptr<IDirEntryImpl> clone() const = 0;
    virtual const filesystem::path &path() const = 0;
    virtual file_status status(std::error_code &ec) const = 0;
    // Does not throw when the failure comes with not_found.
    virtual file_status status() const;
    virtual file_status symlink_status(std::error_code &ec) const = 0;
    virtual file_status symlink_status() const;
    virtual uint64_t file_size(std::error_code &ec) const = 0;
    virtual uint64_t file_size() const;
    virtual uint64_t hard_link_count(std::error_code &ec) const = 0;
    virtual uint64_t hard_link_count() const;
    virtual file_time_type last_write_time(std::error_code &ec) const = 0;
    virtual file_time_type last_write_time() const;
    virtual bool is_hidden(std::error_code &ec) const = 0;
    virtual bool is_hidden() const;
};

} // namespace detail

class directory_entry {
public:
    directory_entry() = default;
    explicit directory_entry(std::unique_ptr<detail::IDirEntryImpl> impl) : mImpl(std::move(impl)) {}
    directory_entry(const directory_entry &other) : mImpl(other.mImpl ? other.mImpl->clone() : nullptr) {}
    directory_entry(directory_entry &&) noexcept = default;
    directory_entry &operator=(const directory_entry &other);
    directory_entry &operator=(directory_entry &&) noexcept = default;

    // The empty path for an entry without implementation.
    const filesystem::path &path() const;
    // {none, perms::unknown} for an entry without implementation.
    file_status status(std::error_code &ec) const;
    file_status status() const;
    file_status symlink_status(std::error_code &ec) const;
    file_status symlink_status() const;
    uint64_t file_size(std::error_code &ec) const;
    uint64_t file_size() const;
    uint64_t hard_link_count(std::error_code &ec) const;
    uint64_t hard_link_count() const;
    file_time_type last_write_time(std::error_code &ec) const;
    file_time_type last_write_time() const;
    bool is_hidden(std::error_code &ec) const;
    bool is_hidden() const;

private:
    std::unique_ptr<detail::IDirEntryImpl> mImpl;
};

namespace detail {

class IDirIterImpl {
public:
    virtual ~IDirIterImpl() = default;
    virtual std::unique_ptr<IDirIterImpl> clone() const = 0;
    virtual void increment(std::error_code &ec) = 0;
    // Valid until the next increment.
    virtual const directory_entry &current() = 0;
    virtual bool equal(const IDirIterImpl &other) const = 0;
    virtual bool at_end() const = 0;
};

// The listing of the folder p, on its first entry. A folder that cannot be listed gives a listing at
// its end with the error in ec; a virtual root that nothing registered gives null with ec set.
std::unique_ptr<IDirIterImpl> make_dir_iter_impl(const path &p, std::error_code &ec);

// An entry for a path met outside any listing; its queries are the path operations.
std::unique_ptr<IDirEntryImpl> make_out_of_iterator_entry(const path &p);

} // namespace detail

class directory_iterator {
public:
    // The end iterator.
    directory_iterator() = default;
    directory_iterator(const path &p, std::error_code &ec) : mBaseIt(detail::make_dir_iter_impl(p, ec)) {}
    explicit directory_iterator(std::unique_ptr<detail::IDirIterImpl> impl) : mBaseIt(std::move(impl)) {}
    directory_iterator(const directory_iterator &other) : mBaseIt(other.mBaseIt ? other.mBaseIt->clone() : nullptr) {}
    directory_iterator(directory_iterator &&) noexcept = default;
    directory_iterator &operator=(const directory_iterator &other);
    directory_iterator &operator=(directory_iterator &&) noexcept = default;

    const directory_entry &operator*() const;
    const directory_entry *operator->() const { return &**this; }
    directory_iterator &increment(std::error_code &ec);
    // True for the end iterator and for a listing that is done.
    bool at_end() const { return !mBaseIt || mBaseIt->at_end(); }

    friend bool operator==(const directory_iterator &a, const directory_iterator &b);
    friend bool operator!=(const directory_iterator &a, const directory_iterator &b) { return !(a == b); }

private:
    std::unique_ptr<detail::IDirIterImpl> mBaseIt;
};

class recursive_directory_iterator {
public:
    class IImpl;

    // The end iterator.
    recursive_directory_iterator() = default;
    // Never throws: a folder that cannot be listed gives the end iterator with ec set, an empty one
    // the end iterator with ec clear.
    recursive_directory_iterator(const path &p, directory_options options, std::error_code &ec);
    recursive_directory_iterator(const path &p, std::error_code &ec)
        : recursive_directory_iterator(p, directory_options::none, ec) {}

    const directory_entry &operator*() const;
    const directory_entry *operator->() const { return &**this; }
    // An error leaves the iterator where it is; incrementing again goes on past the failure.
    recursive_directory_iterator &increment(std::error_code &ec);
    // The current entry, if it is a folder, is not entered at the next increment.
    void disable_recursion_pending();
    // How far below the started folder the current entry's folder lies: 0 for the started folder's
    // own entries. Lets a caller keep what it knows of each folder it is inside, once per folder.
    size_t depth() const;
    bool at_end() const;

    // Copies share the walk; the end iterator equals any iterator whose walk has finished.
    friend bool operator==(const recursive_directory_iterator &a, const recursive_directory_iterator &b);
    friend bool operator!=(const recursive_directory_iterator &a, const recursive_directory_iterator &b) {
        return !(a == b);
    }

private:
    std::shared_ptr<IImpl> mImpl;
};

} // namespace zorvant::filesystem
