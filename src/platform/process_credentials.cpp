/*
 * Takes snapshots of a thread's credentials, compares two of them and sets the thread back to the
 * earlier one. A snapshot comes from parse_credentials with all parts, or from read_ids with the
 * three ids alone, and its complete flag tells which. The comparing and restoring functions look
 * at that flag before they touch file-system ids, groups or capabilities, since these hold nothing
 * meaningful in an incomplete snapshot. The restoring calls do not report failure, so success
 * shows only in a new snapshot compared with the noted one.
 */
#include "platform/process_credentials.h"

#include "platform/proc_text.h"
#include "platform/process_state_parts.h"

#include <algorithm>
#include <grp.h>
#include <iterator>
#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zorvant::platform {

namespace {

// These values index both kCapabilityFields and process_credentials::capabilities, so the order of
// all three has to stay the same.
enum capability_set { kInheritable, kPermitted, kEffective, kBounding, kAmbient };
constexpr const char *kCapabilityFields[] = {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"};

// The pointer is a copy that moves from number to number. A line with fewer than four fails,
// because the parser finds no digit at the line end.
template <typename Id> bool parse_ids(const char *text, Id (&ids)[4]) {
    if (text == nullptr) {
        return false;
    }
    for (Id &id : ids) {
        std::uint64_t value = 0;
        if (!parse_proc_number(text, 10, value)) {
            return false;
        }
        id = static_cast<Id>(value);
    }
    return true;
}

// The Groups line holds the numbers separated by blanks, and nothing but a line end when there are none.
void parse_groups(const char *text, process_credentials &credentials) {
    credentials.groupCount = 0;
    std::uint64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        // The count is checked before the write, so 256 groups fit and one more gives -1 instead
        // of overrunning the array.
        if (!parse_proc_number(text, 10, value) || credentials.groupCount == process_credentials::kMostGroups) {
            credentials.groupCount = -1;
            return;
        }
        credentials.groups[credentials.groupCount++] = static_cast<gid_t>(value);
    }
}

// A count of 3 compares the real, effective and saved ids and leaves out the file-system id at
// index 3.
bool same_ids(const process_credentials &a, const process_credentials &b, int count) {
    return std::equal(a.uids, a.uids + count, b.uids) && std::equal(a.gids, a.gids + count, b.gids);
}

bool same_groups(const process_credentials &a, const process_credentials &b) {
    // An unknown list on either side counts as equal. This also keeps put_back_credentials from
    // passing a count of -1 to setgroups, where it would turn into a huge size.
    return a.groupCount < 0 || b.groupCount < 0 ||
           (a.groupCount == b.groupCount && std::equal(a.groups, a.groups + a.groupCount, b.groups));
}

bool same_capabilities(const process_credentials &a, const process_credentials &b, std::initializer_list<int> sets) {
    return std::all_of(sets.begin(), sets.end(), [&](int set) { return a.capabilities[set] == b.capabilities[set]; });
}

bool set_capabilities(std::uint64_t inheritable, std::uint64_t permitted, std::uint64_t effective) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // The kernel takes each 64-bit set as two 32-bit words, the low one first: capability 33 is
    // bit 1 of the second word.
    __user_cap_data_struct data[2] = {};
    for (int word = 0; word < 2; ++word) {
        data[word].inheritable = static_cast<std::uint32_t>(inheritable >> (32 * word));
        data[word].permitted = static_cast<std::uint32_t>(permitted >> (32 * word));
        data[word].effective = static_cast<std::uint32_t>(effective >> (32 * word));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

void put_back_ambient(std::uint64_t noted, std::uint64_t now) {
    for (unsigned long capability = 0; capability < 64; ++capability) {
        const std::uint64_t bit = std::uint64_t(1) << capability;
        if ((noted & bit) != (now & bit)) {
            ::prctl(PR_CAP_AMBIENT, (noted & bit) != 0 ? PR_CAP_AMBIENT_RAISE : PR_CAP_AMBIENT_LOWER, capability, 0, 0);
        }
    }
}

} // namespace

bool parse_credentials(const char *status, process_credentials &credentials) noexcept {
    // Cleared first, so that an early return leaves a partly filled snapshot marked as incomplete.
    credentials.complete = false;
    if (!parse_ids(proc_field(status, "Uid"), credentials.uids) ||
        !parse_ids(proc_field(status, "Gid"), credentials.gids)) {
        return false;
    }
    const char *groups = proc_field(status, "Groups");
    if (groups == nullptr) {
        return false;
    }
    parse_groups(groups, credentials);
    for (int set = kInheritable; set <= kAmbient; ++set) {
        const char *text = proc_field(status, kCapabilityFields[set]);
        if (text == nullptr || !parse_proc_number(text, 16, credentials.capabilities[set])) {
            return false;
        }
    }
    credentials.complete = true;
    return true;
}

bool read_ids(process_credentials &credentials) noexcept {
    // The system calls do not give the file-system ids, so index 3 keeps its old content and must
    // not be compared.
    credentials.complete = false;
    return getresuid(&credentials.uids[0], &credentials.uids[1], &credentials.uids[2]) == 0 &&
           getresgid(&credentials.gids[0], &credentials.gids[1], &credentials.gids[2]) == 0;
}

std::uint32_t differing_credential_parts(const process_credentials &a, const process_credentials &b) noexcept {
    std::uint32_t parts = same_ids(a, b, 3) ? 0u : std::uint32_t{kCredentials};
    if (!a.complete || !b.complete) {
        return parts;
    }
    if (a.uids[3] != b.uids[3] || a.gids[3] != b.gids[3]) {
        parts |= kFileSystemIds;
    }
    if (!same_groups(a, b)) {
        parts |= kGroups;
    }
    if (!same_capabilities(a, b, {kInheritable, kPermitted, kEffective, kBounding, kAmbient})) {
        parts |= kCapabilities;
    }
    return parts;
}

std::uint32_t credential_parts_depended_on(const process_credentials &noted, const process_credentials &now) noexcept {
    std::uint32_t parts = differing_credential_parts(noted, now);
    // A difference only in the inheritable, bounding or ambient set is dropped here; a lost
    // effective capability keeps the part.
    if ((parts & kCapabilities) != 0 && same_capabilities(noted, now, {kPermitted, kEffective})) {
        parts &= ~kCapabilities;
    }
    return parts;
}

void put_back_credentials(const process_credentials &noted, const process_credentials &now) noexcept {
    const bool complete = noted.complete && now.complete;
    // Skipped when the effective set already equals the permitted one. Otherwise all permitted
    // capabilities become effective for the steps below, which may need a right that is held but
    // switched off; the last step sets the effective set to its noted value.
    if (complete && (now.capabilities[kEffective] & ~now.capabilities[kPermitted]) == 0 &&
        now.capabilities[kEffective] != now.capabilities[kPermitted]) {
        set_capabilities(now.capabilities[kInheritable], now.capabilities[kPermitted], now.capabilities[kPermitted]);
    }
    if (!std::equal(noted.uids, noted.uids + 3, now.uids)) {
        setresuid(noted.uids[0], noted.uids[1], noted.uids[2]);
    }
    if (!std::equal(noted.gids, noted.gids + 3, now.gids)) {
        setresgid(noted.gids[0], noted.gids[1], noted.gids[2]);
    }
    // Without two complete snapshots there are no known values for what follows, and writing the
    // defaults would clear groups and capabilities.
    if (!complete) {
        return;
    }
    if (!same_groups(noted, now)) {
        setgroups(static_cast<std::size_t>(noted.groupCount), noted.groups);
    }
    // Unconditionally: setting the ids above sets these to the effective ones.
    setfsuid(noted.uids[3]);
    setfsgid(noted.gids[3]);
    const std::uint64_t *wanted = noted.capabilities;
    if (!set_capabilities(wanted[kInheritable], wanted[kPermitted], wanted[kEffective])) {
        // A dropped permitted capability cannot come back; the others do as far as it lets them.
        const std::uint64_t permitted = wanted[kPermitted] & now.capabilities[kPermitted];
        // The kernel refuses a whole request that asks for too much, so the second try is cut down
        // to what it can grant. With permitted 0b111 noted and 0b101 now, permitted becomes 0b101,
        // and a noted effective 0b110 becomes 0b100. New inheritable bits must come from the
        // present inheritable or permitted ones.
        set_capabilities(wanted[kInheritable] & (now.capabilities[kInheritable] | permitted), permitted,
                         wanted[kEffective] & permitted);
    }
    // Comes last because an ambient capability can be raised only while it is both permitted and
    // inheritable.
    put_back_ambient(wanted[kAmbient], now.capabilities[kAmbient]);
}

} // namespace zorvant::platform
