/*
 * Exercises the variant with one int and one string alternative. Access by type, by index, by
 * pointer and through visit has to agree on which alternative is held, and the empty state counts
 * as a state of its own with index -1. Ordering, equality and copying build on that same index and
 * value.
 */
#include "shared/base/variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using zorvant::estd::bad_variant_access;
using TValue = zorvant::estd::variant<int, std::string>;

TEST(variant, DefaultIsEmptyWithIndexMinusOne) {
    const TValue empty;
    EXPECT_EQ(empty.index(), -1);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(TValue(5).index(), 0);
    EXPECT_EQ(TValue(std::string("x")).index(), 1);
}

// The throwing and the non-throwing access differ here: get reports a mismatch by exception,
// get_if by a null pointer.
TEST(variant, WrongAlternativeOrEmptyVisitThrows) {
    TValue value(7);
    EXPECT_EQ(zorvant::estd::get<int>(value), 7);
    EXPECT_EQ(zorvant::estd::get<0>(value), 7);
    EXPECT_THROW(zorvant::estd::get<std::string>(value), bad_variant_access);
    EXPECT_THROW(zorvant::estd::get<1>(value), bad_variant_access);
    EXPECT_EQ(zorvant::estd::get_if<std::string>(&value), nullptr);

    TValue empty;
    try {
        // The generic lambda accepts both alternatives, so the exception can come only from the
        // variant being empty.
        zorvant::estd::visit([](const auto &) {}, empty);
        FAIL();
    } catch (const bad_variant_access &error) {
        EXPECT_STREQ(error.what(), "Bad variant access");
    }
}

TEST(variant, VisitCallsWithTheHeldValue) {
    // The branch has to be chosen at compile time, because std::to_string does not accept a
    // string. Both branches return std::string, which gives visit one result type.
    const auto describe = [](const auto &held) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, int>)
            return "int " + std::to_string(held);
        else
            return "text " + held;
    };
    EXPECT_EQ(zorvant::estd::visit(describe, TValue(3)), "int 3");
    EXPECT_EQ(zorvant::estd::visit(describe, TValue(std::string("x"))), "text x");
    TValue changed = 1;
    // Taking the value by reference lets the visitor change it in place: 1 + 1 leaves 2 in the
    // variant.
    zorvant::estd::visit([](auto &held) { held = held + held; }, changed);
    EXPECT_EQ(zorvant::estd::get<int>(changed), 2);
}

TEST(variant, OrdersByAlternativeFirstThenValue) {
    // Sorted by index first, this gives empty (-1), then the ints -1 and 9 (0), then the strings
    // "" and "a" (1).
    std::vector<TValue> values = {TValue(std::string("a")), TValue(9), TValue(), TValue(-1), TValue(std::string(""))};
    std::sort(values.begin(), values.end());
    EXPECT_TRUE(values[0].empty());
    EXPECT_EQ(zorvant::estd::get<int>(values[1]), -1);
    EXPECT_EQ(zorvant::estd::get<int>(values[2]), 9);
    EXPECT_EQ(zorvant::estd::get<std::string>(values[3]), "");
    EXPECT_EQ(zorvant::estd::get<std::string>(values[4]), "a");
    EXPECT_EQ(TValue(1), TValue(1));
    EXPECT_NE(TValue(1), TValue());
    EXPECT_EQ(TValue(), TValue());
}

TEST(variant, CopiesAreValues) {
    TValue original(std::string("text"));
    TValue copy = original;
    zorvant::estd::get<std::string>(copy) += "!";
    EXPECT_EQ(zorvant::estd::get<std::string>(original), "text");
    copy.reset();
    EXPECT_TRUE(copy.empty());
    copy.emplace<int>(4);
    EXPECT_TRUE(zorvant::estd::holds_alternative<int>(copy));
}
