#pragma once
// The credentials on which a thread's file access and its rights rest: the real, effective, saved and
// file-system user and group ids, the supplementary groups and the capability sets. A call into foreign
// code that changes one of them behind its caller's back leaves it unable to read folders it read
// before (a file-system id given away, the capabilities of file access dropped while the user id stays
// 0, the groups cleared). The /proc status text holds them all, so they are read with the rest of the
// process state at no further cost; put back in the order in which the kernel lets them come back.

#include <cstdint>
#include <sys/types.h>

namespace zorvant::platform {

struct process_credentials {
    static constexpr int kMostGroups = 256;

    // Whether the file-system ids, the groups and the capabilities were read too, not only the three ids.
    bool complete = false;
    uid_t uids[4] = {}; // real, effective, saved, file-system
    gid_t gids[4] = {};
    // -1: more than are kept, so that the groups are not compared.
    int groupCount = 0;
    gid_t groups[kMostGroups] = {};
    // Inheritable, permitted, effective, bounding and ambient, capability n as bit n.
    std::uint64_t capabilities[5] = {};
};

// From a /proc status text (its Uid, Gid, Groups and Cap lines); false when one is missing or malformed.
bool parse_credentials(const char *status, process_credentials &credentials) noexcept;

// The real, effective and saved ids by their system calls, where there is no status text to read.
bool read_ids(process_credentials &credentials) noexcept;

// The parts (kCredentials for the three ids, kFileSystemIds, kGroups, kCapabilities) in which the two
// differ; only the three ids where one of them is not complete.
std::uint32_t differing_credential_parts(const process_credentials &a, const process_credentials &b) noexcept;

// Of those, the parts that leave the thread fewer rights than the noted ones gave: every id and group,
// and the capabilities when the permitted or effective ones differ. The inheritable, bounding and
// ambient capabilities matter only to a program that the thread would run.
std::uint32_t credential_parts_depended_on(const process_credentials &noted, const process_credentials &now) noexcept;

// Sets the thread's credentials from now back to noted, as far as the kernel lets them come back: the
// effective capabilities raised within the permitted ones first, for the rights to set the rest, then
// the user ids (a saved privileged id gives those rights back too), the group ids, the groups, the
// file-system ids, which each change of the ids sets anew, and last the capability sets. A permitted
// or bounding capability that was dropped cannot be raised again; the caller reads the result anew.
void put_back_credentials(const process_credentials &noted, const process_credentials &now) noexcept;

} // namespace zorvant::platform
