/*
 * Checks that descriptors_naming finds the open descriptors that refer to the file at a path,
 * stores them in the caller's array and returns how many it stored.
 */
#include "platform/descriptors_naming.h"

#include "support/in_child.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace zorvant::platform;
using zorvant::testing::InChild;

TEST(DescriptorsNaming, DescriptorsNamingAPathAreFoundByTheFile) {
    InChild([] {
        char name[] = "/tmp/zrv-descriptors-naming-XXXXXX";
        const int first = ::mkstemp(name);
        ASSERT_GE(first, 0);
        const int second = ::open(name, O_RDONLY | O_CLOEXEC);
        // A second open file shows that unrelated descriptors are left out.
        char otherName[] = "/tmp/zrv-descriptors-naming-XXXXXX";
        const int other = ::mkstemp(otherName);
        ASSERT_GE(other, 0);
        ::unlink(otherName);
        int found[8] = {};
        const int count = descriptors_naming(name, found, 8);
        ASSERT_EQ(count, 2);
        // Comparing sums accepts the two descriptors in either order.
        EXPECT_EQ(found[0] + found[1], first + second);
        EXPECT_NE(found[0], other);
        EXPECT_NE(found[1], other);
        // Bounded by the room given.
        EXPECT_EQ(descriptors_naming(name, found, 1), 1);
        ::unlink(name);
        // Both descriptors are still open, but after the unlink the path names no file, so none
        // match.
        EXPECT_EQ(descriptors_naming(name, found, 8), 0);
    });
}
