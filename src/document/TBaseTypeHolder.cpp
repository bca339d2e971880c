/*
 * Decides whether two values of one base type are equal and, on request, describes the first
 * difference. The overloads pick among three rules: operator== for exact values, an ordering test
 * for floating-point numbers, and count then elements for arrays. TConcreteBaseTypeHolder::Equals
 * reaches them by overload resolution on its value type, so a new base type needs an overload
 * here.
 */
#include "document/TBaseTypeHolder.h"

#include "document/SValueText.h"
#include "shared/base/SFormat.h"

#include <cstring>

namespace {

// The report is optional, and the message is formatted only after a mismatch, so equal values cost
// no text.
template <class T> bool EqualScalars(const T &left, const T &right, TDifference *difference) {
    if (left == right)
        return true;
    if (difference != nullptr)
        difference->Fail(SFormat(TFormatter("value $1 != $2").Arg(SValueText(left)).Arg(SValueText(right))));
    return false;
}

// An unordered pair (a NaN on either side) counts as equal, and so do 0.0 and -0.0.
template <class T> bool SameNumber(T left, T right) { return !(left < right) && !(right < left); }

// Kept apart from EqualScalars because operator== would make a NaN differ even from itself. For
// NaN and 5 both comparisons are false, so they match; for 1 and 2 the first is true, so they
// differ. The relation is not transitive: 1 matches NaN and NaN matches 2, yet 1 and 2 differ, so
// it cannot serve for grouping or sorting.
template <class T> bool EqualNumbers(T left, T right, TDifference *difference) {
    if (SameNumber(left, right))
        return true;
    if (difference != nullptr)
        difference->Fail(SFormat(TFormatter("value $1 != $2").Arg(SValueText(left)).Arg(SValueText(right))));
    return false;
}

template <class E> bool SameElement(const E &left, const E &right) {
    // Float elements need the numeric rule, since their bytes tell 0.0 from -0.0 and one NaN
    // pattern from another. The remaining element types are integers and bool, for which comparing
    // bytes is enough.
    if constexpr (std::is_same_v<E, float>)
        return SameNumber(left, right);
    else
        return std::memcmp(&left, &right, sizeof(E)) == 0;
}

template <class E> bool EqualArrays(const TArray<E> &left, const TArray<E> &right, TDifference *difference) {
    const std::int32_t count = left.Size();
    // Equal counts are also what keeps the loop below within the right array. Sizes 3 and 4 give
    // "array size 3 != 4", and no element is looked at.
    if (count != right.Size()) {
        if (difference != nullptr)
            difference->Fail(SFormat(TFormatter("array size $1 != $2").Arg(count).Arg(right.Size())));
        return false;
    }
    for (std::int32_t index = 0; index < count; ++index) {
        // Stops at the first mismatch, counted from zero: 1, 2, 3 against 1, 5, 6 reports position
        // 1.
        if (!SameElement(left[index], right[index])) {
            if (difference != nullptr)
                difference->Fail(SFormat(TFormatter("array data differs at position $1").Arg(index)));
            return false;
        }
    }
    return true;
}

} // namespace

bool SEqualBaseValues(bool left, bool right, TDifference *difference) { return EqualScalars(left, right, difference); }

bool SEqualBaseValues(int left, int right, TDifference *difference) { return EqualScalars(left, right, difference); }

bool SEqualBaseValues(float left, float right, TDifference *difference) {
    return EqualNumbers(left, right, difference);
}

bool SEqualBaseValues(char16_t left, char16_t right, TDifference *difference) {
    return EqualScalars(left, right, difference);
}

bool SEqualBaseValues(const TString &left, const TString &right, TDifference *difference) {
    return EqualScalars(left, right, difference);
}

// The point's defaulted operator== compares both coordinates, but the message shows the two whole
// points, not the coordinate that differs.
bool SEqualBaseValues(const TBasicPoint<int> &left, const TBasicPoint<int> &right, TDifference *difference) {
    return EqualScalars(left, right, difference);
}

bool SEqualBaseValues(const TBasicRect<int> &left, const TBasicRect<int> &right, TDifference *difference) {
    return EqualScalars(left, right, difference);
}

bool SEqualBaseValues(double left, double right, TDifference *difference) {
    return EqualNumbers(left, right, difference);
}

// Compared as integers: 9007199254740993 and 9007199254740992 stay distinct here, while converted
// to double they would be the same number.
bool SEqualBaseValues(long long left, long long right, TDifference *difference) {
    return EqualScalars(left, right, difference);
}

bool SEqualBaseValues(const TClassId &left, const TClassId &right, TDifference *difference) {
    return EqualScalars(left, right, difference);
}

bool SEqualBaseValues(const TArray<signed char> &left, const TArray<signed char> &right, TDifference *difference) {
    return EqualArrays(left, right, difference);
}

bool SEqualBaseValues(const TArray<unsigned char> &left, const TArray<unsigned char> &right, TDifference *difference) {
    return EqualArrays(left, right, difference);
}

bool SEqualBaseValues(const TArray<short> &left, const TArray<short> &right, TDifference *difference) {
    return EqualArrays(left, right, difference);
}

bool SEqualBaseValues(const TArray<unsigned short> &left, const TArray<unsigned short> &right,
                      TDifference *difference) {
    return EqualArrays(left, right, difference);
}

bool SEqualBaseValues(const TArray<int> &left, const TArray<int> &right, TDifference *difference) {
    return EqualArrays(left, right, difference);
}

bool SEqualBaseValues(const TArray<unsigned int> &left, const TArray<unsigned int> &right, TDifference *difference) {
    return EqualArrays(left, right, difference);
}

// An element that is NaN matches whatever stands opposite it, but the counts must still agree.
bool SEqualBaseValues(const TArray<float> &left, const TArray<float> &right, TDifference *difference) {
    return EqualArrays(left, right, difference);
}

bool SEqualBaseValues(const TArray<bool> &left, const TArray<bool> &right, TDifference *difference) {
    return EqualArrays(left, right, difference);
}
