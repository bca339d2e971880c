#pragma once
// The value holders of base-type nodes: one value of one of the eighteen base types, type-erased so
// a node can keep, copy and compare it without knowing its type. Holders are small and many; like
// the nodes they sit in, they come from the current node pool set with their own size.

#include "document/BaseTypes.h"
#include "document/TDifference.h"
#include "document/TNodePools.h"
#include "shared/string/assert.h"

#include <typeinfo>
#include <utility>

class TBaseTypeHolder {
public:
    ZRV_NODE_POOL_ALLOCATION

    TBaseTypeHolder() noexcept = default;
    TBaseTypeHolder(const TBaseTypeHolder &) = delete;
    TBaseTypeHolder &operator=(const TBaseTypeHolder &) = delete;
    virtual ~TBaseTypeHolder() = default;

    // The type of the held value, which the typed accessors compare with the type they ask for.
    virtual const std::type_info &TypeInfo() const noexcept = 0;
    // Copies the other holder's value, which must be of the same type; strings, arrays and class
    // names are shared (they copy on write).
    virtual void Assign(const TBaseTypeHolder &other) = 0;
    // This value on the left, the other on the right, of the same type. When unequal and a report is
    // given, the report gets the first difference. Never throws.
    virtual bool Equals(const TBaseTypeHolder &other, TDifference *difference) const = 0;
};

// Equality by the rule of each base type, with the difference message for the report. Float and
// Double count an unordered pair as equal (a NaN equals every value, 0.0 equals -0.0); arrays
// compare their counts first, then their elements.
bool SEqualBaseValues(bool left, bool right, TDifference *difference);
bool SEqualBaseValues(int left, int right, TDifference *difference);
bool SEqualBaseValues(float left, float right, TDifference *difference);
bool SEqualBaseValues(char16_t left, char16_t right, TDifference *difference);
bool SEqualBaseValues(const TString &left, const TString &right, TDifference *difference);
bool SEqualBaseValues(const TBasicPoint<int> &left, const TBasicPoint<int> &right, TDifference *difference);
bool SEqualBaseValues(const TBasicRect<int> &left, const TBasicRect<int> &right, TDifference *difference);
bool SEqualBaseValues(double left, double right, TDifference *difference);
bool SEqualBaseValues(long long left, long long right, TDifference *difference);
bool SEqualBaseValues(const TClassId &left, const TClassId &right, TDifference *difference);
bool SEqualBaseValues(const TArray<signed char> &left, const TArray<signed char> &right, TDifference *difference);
bool SEqualBaseValues(const TArray<unsigned char> &left, const TArray<unsigned char> &right, TDifference *difference);
bool SEqualBaseValues(const TArray<short> &left, const TArray<short> &right, TDifference *difference);
bool SEqualBaseValues(const TArray<unsigned short> &left, const TArray<unsigned short> &right, TDifference *difference);
bool SEqualBaseValues(const TArray<int> &left, const TArray<int> &right, TDifference *difference);
bool SEqualBaseValues(const TArray<unsigned int> &left, const TArray<unsigned int> &right, TDifference *difference);
bool SEqualBaseValues(const TArray<float> &left, const TArray<float> &right, TDifference *difference);
bool SEqualBaseValues(const TArray<bool> &left, const TArray<bool> &right, TDifference *difference);

template <CBaseValueType T> class TConcreteBaseTypeHolder final : public TBaseTypeHolder {
public:
    TConcreteBaseTypeHolder() = default;
    explicit TConcreteBaseTypeHolder(T value) : mValue(std::move(value)) {}

    const T &Value() const noexcept { return mValue; }
    T &Value() noexcept { return mValue; }

    // Takes the array's buffer; the source is left empty.
    void Take(T &&value) noexcept requires TIsBaseArray<T>::value {
        T taken(std::move(value));
        mValue = std::move(taken);
    }

    const std::type_info &TypeInfo() const noexcept override { return typeid(T); }

    void Assign(const TBaseTypeHolder &other) override { mValue = Same(other).mValue; }

    bool Equals(const TBaseTypeHolder &other, TDifference *difference) const override {
        return SEqualBaseValues(mValue, Same(other).mValue, difference);
    }

private:
    // A holder of another type would be read as this one's; that is a broken caller, not bad input.
    static const TConcreteBaseTypeHolder &Same(const TBaseTypeHolder &other) noexcept {
        ZRV_ASSERT(other.TypeInfo() == typeid(T));
        return static_cast<const TConcreteBaseTypeHolder &>(other);
    }

    T mValue{};
};
