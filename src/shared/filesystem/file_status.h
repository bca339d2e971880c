/*
 * Small enums and structs with their operators: file_status pairs a type with permission bits, and
 * the predicates at the end look at the type alone. The flag enums combine with |, but & differs:
 * perms gives perms back, copy_options gives a plain integer. Times are bare integers, so their
 * unit is kept by convention only.
 */
#pragma once
// The value types that every filesystem operation, the virtual filesystems and the directory
// iterators share.

#include <cstdint>
#include <type_traits>

namespace zorvant::filesystem {

enum class file_type : int32_t {
    none = 0, // no status could be determined
    not_found = -1,
    regular = 1,
    directory = 2,
    symlink = 3,
    block = 4,
    character = 5,
    fifo = 6,
    socket = 7,
    unknown = 8,
};

// Permission bits with the standard (POSIX mode) values.
enum class perms : uint32_t {
    none = 0,
    owner_read = 0400,
    owner_write = 0200,
    owner_exec = 0100,
    owner_all = 0700,
    group_read = 040,
    group_write = 020,
    group_exec = 010,
    group_all = 070,
    others_read = 04,
    others_write = 02,
    others_exec = 01,
    others_all = 07,
    all = 0777,
    set_uid = 04000,
    set_gid = 02000,
    sticky_bit = 01000,
    mask = 07777,
    // Lies outside mask (07777 is 0x0FFF). Masked, it reads as every permission granted, so
    // compare with unknown before testing single bits.
    unknown = 0xFFFF,
};

constexpr perms operator|(perms a, perms b) { return perms(uint32_t(a) | uint32_t(b)); }
constexpr perms operator&(perms a, perms b) { return perms(uint32_t(a) & uint32_t(b)); }

struct file_status {
    file_type type = file_type::none;
    perms permissions = perms::unknown;

    file_status() = default;
    // Not explicit, so a bare file_type converts to a status with unknown permissions.
    file_status(file_type t, perms p = perms::unknown) : type(t), permissions(p) {}
    bool operator==(const file_status &) const = default;
};

// Signed 100-nanosecond ticks since 1970-01-01 00:00:00 UTC.
using file_time_type = int64_t;
// 1.5 seconds after the epoch is 15'000'000 ticks.
inline constexpr file_time_type kTicksPerSecond = 10'000'000;

enum class copy_options : uint32_t {
    none = 0,
    skip_existing = 0x1,
    overwrite_existing = 0x2,
    update_existing = 0x4,
    recursive = 0x100,
    copy_symlinks = 0x200,
    skip_symlinks = 0x400,
    directories_only = 0x800,
    create_symlinks = 0x1000,
    create_hard_links = 0x2000,
};

constexpr copy_options operator|(copy_options a, copy_options b) { return copy_options(uint32_t(a) | uint32_t(b)); }
// An enum class does not convert to bool; the integer result lets a condition test a flag
// directly.
constexpr uint32_t operator&(copy_options a, copy_options b) { return uint32_t(a) & uint32_t(b); }

struct space_info {
    uint64_t capacity = 0;
    uint64_t free = 0;
    uint64_t available = 0;
};

// The type unknown counts as existing; only none and not_found do not.
inline bool exists(file_status s) { return s.type != file_type::none && s.type != file_type::not_found; }
inline bool is_directory(file_status s) { return s.type == file_type::directory; }
inline bool is_regular_file(file_status s) { return s.type == file_type::regular; }
inline bool is_symlink(file_status s) { return s.type == file_type::symlink; }

} // namespace zorvant::filesystem
