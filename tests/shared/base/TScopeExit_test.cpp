/*
 * Checks that a guard runs its callable once on leaving the scope and accepts an empty
 * std::function.
 */
#include "shared/base/TScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(TScopeExit, RunsOnceWhenTheScopeEndsEvenByException) {
    int calls = 0;
    {
        TScopeExit guard([&] { ++calls; });
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);

    try {
        TScopeExit guard([&] { ++calls; });
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error &) {
        // Unwinding destroys the guard before the handler is entered, so the count is already 2.
        EXPECT_EQ(calls, 2);
    }
    EXPECT_EQ(calls, 2);
}

TEST(TScopeExit, EmptyCallableDoesNothing) {
    { TScopeExit guard{std::function<void()>()}; }
    SUCCEED();
}
