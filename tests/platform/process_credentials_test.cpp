#include "platform/process_credentials.h"

#include "platform/process_state_parts.h"

#include <gtest/gtest.h>

#include <string>

using namespace zorvant::platform;

namespace {

std::string statusWith(const std::string &groups, const std::string &effective = "000001ffffffffff") {
    return "Name:\tscanner\nUid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\nGroups:\t" + groups +
           "\nCapInh:\t0000000000000000\nCapPrm:\t000001ffffffffff\nCapEff:\t" + effective +
           "\nCapBnd:\t000001ffffffffff\nCapAmb:\t0000000000000000\n";
}

process_credentials parsed(const std::string &status) {
    process_credentials credentials;
    EXPECT_TRUE(parse_credentials(status.c_str(), credentials)) << status;
    return credentials;
}

} // namespace

// The ids with the file-system ones, the groups (none, some, more than are kept) and the five capability
// sets; a text without one of them is no reading.
TEST(ProcessCredentials, AreReadFromTheStatusText) {
    const process_credentials some = parsed("Uid:\t1000\t1001\t1002\t1003\nGid:\t20\t21\t22\t23\nGroups:\t4 24 27 \n"
                                            "CapInh:\t0\nCapPrm:\t40\nCapEff:\t40\nCapBnd:\t1ff\nCapAmb:\t0\n");
    EXPECT_TRUE(some.complete);
    EXPECT_EQ(some.uids[0], 1000u);
    EXPECT_EQ(some.uids[3], 1003u);
    EXPECT_EQ(some.gids[3], 23u);
    ASSERT_EQ(some.groupCount, 3);
    EXPECT_EQ(some.groups[2], 27u);
    EXPECT_EQ(some.capabilities[1], 0x40u);
    EXPECT_EQ(some.capabilities[3], 0x1ffu);

    EXPECT_EQ(parsed(statusWith(" ")).groupCount, 0);
    EXPECT_EQ(parsed(statusWith("")).groupCount, 0);
    std::string many;
    for (int group = 0; group <= process_credentials::kMostGroups; ++group)
        many += std::to_string(1000 + group) + " ";
    EXPECT_EQ(parsed(statusWith(many)).groupCount, -1);

    for (const char *missing : {"Uid:", "Groups:", "CapAmb:"}) {
        std::string status = statusWith("4");
        status.replace(status.find(missing), 1, "X");
        process_credentials credentials;
        EXPECT_FALSE(parse_credentials(status.c_str(), credentials)) << missing;
    }
}

// What differs is named by part; only the ids where one reading has no more; the capabilities count as
// depended on only where the permitted or effective ones differ.
TEST(ProcessCredentials, DifferencesAreNamedByPart) {
    const process_credentials noted = parsed(statusWith("4 24"));
    EXPECT_EQ(differing_credential_parts(noted, noted), 0u);

    process_credentials other = noted;
    other.uids[3] = 65534;
    other.groupCount = 0;
    other.capabilities[2] = 0;
    EXPECT_EQ(differing_credential_parts(noted, other), kFileSystemIds | kGroups | kCapabilities);
    EXPECT_EQ(credential_parts_depended_on(noted, other), kFileSystemIds | kGroups | kCapabilities);

    process_credentials bounding = noted;
    bounding.capabilities[3] &= ~std::uint64_t(1 << 27);
    EXPECT_EQ(differing_credential_parts(noted, bounding), kCapabilities);
    EXPECT_EQ(credential_parts_depended_on(noted, bounding), 0u);

    process_credentials idsOnly = other;
    idsOnly.complete = false;
    EXPECT_EQ(differing_credential_parts(noted, idsOnly), 0u);
    idsOnly.uids[1] = 65534;
    EXPECT_EQ(differing_credential_parts(noted, idsOnly), kCredentials);
}
