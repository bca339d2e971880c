/*
 * Checks that a default-constructed bad_variant_access can be caught as std::exception and carries
 * its fixed message.
 */
#include "shared/base/bad_variant_access.h"

#include <gtest/gtest.h>

TEST(BadVariantAccess, IsAStandardExceptionWithItsMessage) {
    try {
        throw zorvant::estd::bad_variant_access();
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Bad variant access");
    }
}
