/*
 * Compares, copies, moves and deletes typed value holders and checks the reported messages, buffer
 * addresses and pool blocks. The comparison tests feed pairs of values through Difference, which
 * wraps them in holders and returns the message of the report, so a whole table can be checked as
 * plain strings. The ownership tests look at data pointers instead, since equal contents alone
 * would not show whether a buffer was shared, moved or copied.
 */
#include "document/TBaseTypeHolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kDoubleNaN = std::numeric_limits<double>::quiet_NaN();

// The message of comparing two holders of the values, left first; empty when they are equal.
template <class T> std::string Difference(T left, T right) {
    const TConcreteBaseTypeHolder<T> leftHolder(std::move(left));
    const TConcreteBaseTypeHolder<T> rightHolder(std::move(right));
    TDifference report;
    const bool equal = leftHolder.Equals(rightHolder, &report);
    // Ties the answer to the message: equal exactly when nothing was reported. The tables below
    // rely on this when they take an empty string as proof of equality.
    EXPECT_EQ(equal, report.mMessage.IsEmpty());
    // Without a report the answer is the same.
    EXPECT_EQ(leftHolder.Equals(rightHolder, nullptr), equal);
    return report.mMessage.ToStdString();
}

// Callers name the element type because it can't be deduced from the literals: {1, 2, 3} alone
// would give an array of int, not of short.
template <class E> TArray<E> Array(std::initializer_list<E> elements) {
    return TArray<E>(elements.begin(), static_cast<std::int32_t>(elements.size()));
}

TEST(TBaseTypeHolder, UnequalScalarsReportBothValueTexts) {
    // The Difference calls run while this table is built, so the checks inside them come before
    // the loop below. Characters are expected in single quotes and strings in double quotes, and
    // 0.1f as 0.1 without its binary rounding. A string holding "$2" must come out unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Difference(u'a', u'b'), "value 'a' != 'b'"},
        {Difference(true, false), "value true != false"},
        {Difference(1, -2), "value 1 != -2"},
        {Difference(1.5f, 0.1f), "value 1.5 != 0.1"},
        {Difference(1e20, 3.0), "value 1e+20 != 3"},
        {Difference(1099511627776LL, -1LL), "value 1099511627776 != -1"},
        {Difference(TString("a$2"), TString("ab")), "value \"a$2\" != \"ab\""},
        {Difference(TBasicPoint<int>{1, 2}, TBasicPoint<int>{1, -3}), "value (1, 2) != (1, -3)"},
        {Difference(TBasicRect<int>{1, 2, 3, 4}, TBasicRect<int>{1, 2, 3, 5}), "value (1, 2, 3, 4) != (1, 2, 3, 5)"},
        // Same name, different ids: the message shows the same quoted name twice.
        {Difference(TClassId(TString("Int")), TClassId(17, TString("Int"))), "value \"Int\" != \"Int\""},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(TBaseTypeHolder, EqualValuesIncludeUnorderedAndSignedZeroNumbers) {
    // Neither a plain == nor a comparison of bytes would pass here: NaN against 1 must count as
    // equal although == says otherwise, and 0.0 against -0.0 must count as equal although their
    // bits differ.
    const std::vector<std::string> messages = {
        Difference(kFloatNaN, 1.0f),
        Difference(2.0f, kFloatNaN),
        Difference(0.0f, -0.0f),
        Difference(kDoubleNaN, -7.0),
        Difference(-0.0, 0.0),
        Difference(TString("same"), TString("same")),
        Difference(TString(), TString("")),
        Difference(TClassId(17, TString("Int")), TClassId(17, TString("Int"))),
        Difference(TBasicRect<int>{1, 2, 3, 4}, TBasicRect<int>{1, 2, 3, 4}),
    };
    // The expected text is the same for these cases, so the index is what tells a failing one
    // apart.
    for (std::size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(messages[i], "") << "case " << i;
    // A longer string with the same start is no match.
    EXPECT_EQ(Difference(TString("ab"), TString("abc")), "value \"ab\" != \"abc\"");
}

TEST(TBaseTypeHolder, ArraysCompareCountsThenElements) {
    TArray<short> withoutBuffer;
    // Sizes are compared first: {1, 2, 3} against {1, 2, 3, 4} reports the sizes although the
    // shared elements match. Positions count elements from 0, not bytes: 0x100 and 0x200 share
    // their low byte and must still be reported at position 2. Float elements follow the scalar
    // rule, so NaN against 7 is no difference.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Difference(TArray<int>(), TArray<int>()), ""},
        {Difference(withoutBuffer, TArray<short>(0)), ""},
        {Difference(Array<float>({1.0f, kFloatNaN}), Array<float>({1.0f, 7.0f})), ""},
        {Difference(Array<float>({1.0f, 2.0f}), Array<float>({1.0f, 3.0f})), "array data differs at position 1"},
        {Difference(Array<short>({1, 2, 3}), Array<short>({1, 2, 3, 4})), "array size 3 != 4"},
        {Difference(Array<unsigned int>({5, 6}), Array<unsigned int>({4, 6})), "array data differs at position 0"},
        {Difference(Array<signed char>({-1, 2}), Array<signed char>({-1, 2})), ""},
        {Difference(Array<unsigned char>({9}), TArray<unsigned char>()), "array size 1 != 0"},
        {Difference(Array<unsigned short>({1, 2, 0x100}), Array<unsigned short>({1, 2, 0x200})),
         "array data differs at position 2"},
        {Difference(Array<bool>({true, false, false}), Array<bool>({true, false, true})),
         "array data differs at position 2"},
    };
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(TBaseTypeHolder, TheReportGetsThePathOfTheComparison) {
    const TConcreteBaseTypeHolder<int> left(1);
    const TConcreteBaseTypeHolder<int> right(2);
    TDifference report;
    {
        // The outer scope has to be opened first, as the path lists its entries from the outside
        // in. The report is read after both scopes have closed, so the path of the difference must
        // outlive them.
        TDifferencePathScope devices(&report, TString("Devices"));
        TDifferencePathScope position(&report, 2);
        EXPECT_FALSE(left.Equals(right, &report));
    }
    EXPECT_EQ(report.mMessage.ToStdString(), "value 1 != 2");
    // Stops the test on a wrong count, because the two lines below index the path.
    ASSERT_EQ(report.mPath.size(), 2u);
    EXPECT_EQ(report.mPath[0].ToStdString(), "Devices");
    EXPECT_EQ(report.mPath[1].ToStdString(), "2");
}

TEST(TBaseTypeHolder, AssignSharesStringsArraysAndClassNames) {
    const TConcreteBaseTypeHolder<TString> text(TString("shared"));
    TConcreteBaseTypeHolder<TString> textCopy;
    textCopy.Assign(text);
    // The same address shows that the assignment shares the buffer; equal text would also pass for
    // a copy.
    EXPECT_EQ(textCopy.Value().Data(), text.Value().Data());

    const TConcreteBaseTypeHolder<TArray<int>> array(Array<int>({1, 2, 3}));
    // The target starts with an array of its own, so the assignment has to replace a buffer and
    // not merely fill an empty holder.
    TConcreteBaseTypeHolder<TArray<int>> arrayCopy(Array<int>({9}));
    arrayCopy.Assign(array);
    EXPECT_EQ(arrayCopy.Value().Data(), array.Value().Data());
    // Writing the copy leaves the original alone.
    arrayCopy.Value().WritableData()[0] = 7;
    // Both holders used one buffer until the write, so WritableData must have given the copy its
    // own first: the original keeps 1 while the copy holds 7.
    EXPECT_EQ(array.Value()[0], 1);
    EXPECT_EQ(arrayCopy.Value()[0], 7);

    const TConcreteBaseTypeHolder<TClassId> classId(TClassId(32, TString("ClassId")));
    TConcreteBaseTypeHolder<TClassId> classIdCopy;
    classIdCopy.Assign(classId);
    EXPECT_EQ(classIdCopy.Value().Id(), 32);
    // The id is compared by value, the name by the address of its shared text.
    EXPECT_EQ(classIdCopy.Value().Name().Data(), classId.Value().Name().Data());

    TConcreteBaseTypeHolder<double> number;
    number.Assign(TConcreteBaseTypeHolder<double>(2.5));
    EXPECT_EQ(number.Value(), 2.5);
}

TEST(TBaseTypeHolder, TakeMovesTheBufferAndEmptiesTheSource) {
    TArray<float> source = Array<float>({1.0f, 2.0f});
    // Taken before the move, since the source no longer has a buffer afterwards.
    const float *buffer = source.Data();
    TConcreteBaseTypeHolder<TArray<float>> holder(Array<float>({5.0f}));
    holder.Take(std::move(source));
    EXPECT_EQ(holder.Value().Data(), buffer);
    EXPECT_EQ(holder.Value().Size(), 2);
    // The source is held to a definite state after the move, empty with a null buffer, which is
    // more than the usual "valid but unspecified".
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(source.Data(), nullptr);
}

TEST(TBaseTypeHolder, DeletingThroughTheBaseReleasesTheHoldersOwnSize) {
    using TRectHolder = TConcreteBaseTypeHolder<TBasicRect<int>>;
    // On a 64-bit platform this is a virtual table pointer of 8 bytes and four ints of 4. The size
    // matters because it selects the pool looked up below.
    static_assert(sizeof(TRectHolder) == 24);
    TNodePoolSet pools;
    // Declared after the pools so that it ends before they are destroyed. The holders made below
    // take their memory from these pools while it is active.
    const TNodePoolScope scope(&pools);
    TBaseTypeHolder *holder = new TRectHolder(TBasicRect<int>{1, 2, 3, 4});
    ASSERT_NE(pools.PoolFor(sizeof(TRectHolder)), nullptr);
    EXPECT_EQ(pools.PoolFor(sizeof(TRectHolder))->ChunkCount(), 1);
    void *block = holder;
    // The static type here is the base, so the right size is known only through the virtual
    // destructor. A block given back under the base's size would not be handed to the next
    // rectangle holder.
    delete holder;
    // Back at the front of its own size's free list, so the next holder of that size takes it.
    TBaseTypeHolder *next = new TRectHolder();
    EXPECT_EQ(static_cast<void *>(next), block);
    delete next;
}

TEST(TBaseTypeHolder, TypeInfoNamesTheHeldValueType) {
    const TConcreteBaseTypeHolder<float> number;
    const TConcreteBaseTypeHolder<long long> wide;
    const TConcreteBaseTypeHolder<TArray<bool>> flags;
    // Asking through the base reference shows that the answer comes from the derived holder: the
    // type of its value, not of the holder itself.
    const TBaseTypeHolder &holder = number;
    EXPECT_TRUE(holder.TypeInfo() == typeid(float));
    EXPECT_TRUE(wide.TypeInfo() == typeid(long long));
    EXPECT_TRUE(flags.TypeInfo() == typeid(TArray<bool>));
    EXPECT_FALSE(holder.TypeInfo() == typeid(double));
    // Values start zeroed.
    EXPECT_EQ(number.Value(), 0.0f);
    EXPECT_TRUE(flags.Value().IsEmpty());
}

} // namespace
